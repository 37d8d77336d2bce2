#include "platform/native/android_bridge.h"

namespace harbor::native {

AndroidDevice& AndroidDevice::current() {
  static AndroidDevice device;
  return device;
}

void AndroidDevice::reset() { current() = AndroidDevice(); }

std::string AndroidJavaClass::CallStaticString(const std::string& method) const {
  if (m_class == "android.os.Environment") {
    if (method == "getExternalStorageState") return AndroidDevice::current().externalStorageState;
    if (method == "getExternalStorageDirectory.getPath") return AndroidDevice::current().externalStorageDirectory;
  }
  throw AndroidBridgeError("no static method " + m_class + "." + method);
}

std::string AndroidActivity::getPackageName() const {
  if (AndroidDevice::current().failActivityCalls) throw AndroidBridgeError("getPackageName failed");
  return AndroidDevice::current().packageName;
}

int AndroidActivity::getVersionCode(const std::string& packageName, int) const {
  const AndroidDevice& d = AndroidDevice::current();
  if (d.failActivityCalls) throw AndroidBridgeError("getPackageInfo failed");
  if (packageName != d.packageName) throw AndroidBridgeError("package not found: " + packageName);
  return d.versionCode;
}

}  // namespace harbor::native
