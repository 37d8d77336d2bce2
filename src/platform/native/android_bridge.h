#pragma once
// Stand-in for the engine's bridge to Android platform classes: the calls the host makes
// (environment state and folders, the current activity's package name and version code)
// answered from settable device state. Main thread only.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <variant>
#include <vector>

namespace harbor::native {

// A value crossing the bridge: nothing, a boolean, an integer, a number or a text.
using BridgeValue = std::variant<std::monostate, bool, std::int64_t, double, std::string>;
using BridgeMethod = std::function<BridgeValue(const std::vector<BridgeValue>& args)>;

// What the device reports; tests and the executable set it.
struct AndroidDevice {
  // Methods of the current activity and of its class, by name. Only on an Android device (the
  // application's platform) is there an activity at all.
  std::map<std::string, BridgeMethod> activityMethods;
  std::map<std::string, BridgeMethod> activityStaticMethods;
  std::string externalStorageState = "mounted";
  std::string externalStorageDirectory = "/sdcard";
  std::string packageName = "com.harbor.game";
  int versionCode = 1;
  // Makes the activity's calls fail, as a bridge error does.
  bool failActivityCalls = false;

  static AndroidDevice& current();
  static void reset();
};

class AndroidBridgeError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// A platform object (the current activity): its methods called by name. Errors throw
// AndroidBridgeError.
class AndroidJavaObject {
 public:
  BridgeValue Call(const std::string& method, const std::vector<BridgeValue>& args) const;
  BridgeValue CallStatic(const std::string& method, const std::vector<BridgeValue>& args) const;
};

// A platform class reached by name, for its static methods.
class AndroidJavaClass {
 public:
  // The engine's player class, whose static field "currentActivity" holds the activity.
  static constexpr const char* kPlayerClass = "harbor.engine.PlayerActivity";

  explicit AndroidJavaClass(std::string className) : m_class(std::move(className)) {}
  // The player class's "currentActivity" (a fresh handle each read). Throws off Android.
  std::shared_ptr<AndroidJavaObject> GetStaticObject(const std::string& field) const;
  // "android.os.Environment": "getExternalStorageState" and, through getExternalStorageDirectory,
  // the directory's "getPath". Throws AndroidBridgeError for anything else.
  std::string CallStaticString(const std::string& method) const;

 private:
  std::string m_class;
};

// The engine's current activity.
class AndroidActivity {
 public:
  std::string getPackageName() const;
  // getPackageManager().getPackageInfo(packageName, flags).versionCode.
  int getVersionCode(const std::string& packageName, int flags) const;
};

}  // namespace harbor::native
