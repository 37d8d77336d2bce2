#pragma once
// Stand-in for the engine's bridge to Android platform classes: the calls the host makes
// (environment state and folders, the current activity's package name and version code)
// answered from settable device state. Main thread only.

#include <stdexcept>
#include <string>

namespace harbor::native {

// What the device reports; tests and the executable set it.
struct AndroidDevice {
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

// A platform class reached by name, for its static methods.
class AndroidJavaClass {
 public:
  explicit AndroidJavaClass(std::string className) : m_class(std::move(className)) {}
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
