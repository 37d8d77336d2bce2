#pragma once
// Stand-in for the engine's bridge to Android platform classes: the calls the host makes
// (environment state and folders, the current activity's package name and version code)
// answered from settable device state. Main thread only.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <variant>
#include <vector>

namespace harbor::native {

// A value crossing the bridge: nothing, a boolean, an integer, a number or a text.
using BridgeValue = std::variant<std::monostate, bool, std::int64_t, double, std::string>;
using BridgeMethod = std::function<BridgeValue(const std::vector<BridgeValue>& args)>;

// A typed argument of a call on the activity: a text (none = a null reference, apart from ""),
// a boolean, a 32-bit int, a 64-bit long or a double.
using JavaArg = std::variant<std::optional<std::string>, bool, std::int32_t, std::int64_t, double>;
// A typed call's result: nothing (void), a text (none = null), a boolean or an int.
using JavaResult = std::variant<std::monostate, std::optional<std::string>, bool, std::int32_t>;
enum class JavaResultKind { Void, String, Boolean, Int };

// A call's signature: its argument kinds and its result kind, one letter each in the JNI's
// letters (S for a text): "(SS)V", "(ZSSSSSIS)V", "()I".
std::string javaSignature(const std::vector<JavaArg>& args, JavaResultKind result);

// One call as the simulated activity saw it.
struct JavaCall {
  std::string method;
  std::string signature;
  std::vector<JavaArg> args;
};
// A method of the simulated activity: its signature and what it does (answer, or throw
// AndroidBridgeError as the native side failing). No answer gives the result kind's default.
struct JavaMethod {
  std::string signature;
  std::function<JavaResult(const std::vector<JavaArg>& args)> answer;
};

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
  // False: the player class holds no current activity (its reads give none).
  bool hasActivity = true;
  // The activity's typed methods, by name, and every typed call made on it, in order (an
  // unknown method or signature too, before it raises).
  std::map<std::string, JavaMethod> javaMethods;
  std::vector<JavaCall> javaCalls;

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

  // Typed calls, found by name and signature (the arguments' kinds and the result kind). An
  // unknown method or signature, or a failing native side, throws AndroidBridgeError.
  void CallVoid(const std::string& method, const std::vector<JavaArg>& args) const;
  std::optional<std::string> CallString(const std::string& method, const std::vector<JavaArg>& args) const;
  bool CallBool(const std::string& method, const std::vector<JavaArg>& args) const;
  std::int32_t CallInt(const std::string& method, const std::vector<JavaArg>& args) const;

 private:
  JavaResult callTyped(const std::string& method, const std::vector<JavaArg>& args, JavaResultKind result) const;
};

// A platform class reached by name, for its static methods.
class AndroidJavaClass {
 public:
  // The engine's player class, whose static field "currentActivity" holds the activity.
  static constexpr const char* kPlayerClass = "harbor.engine.PlayerActivity";

  explicit AndroidJavaClass(std::string className) : m_class(std::move(className)) {}
  // The player class's "currentActivity" (a fresh handle each read; none when the player holds
  // no activity). Throws off Android.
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
