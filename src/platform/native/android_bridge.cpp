#include "platform/native/android_bridge.h"

#include "platform/engine/application.h"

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

namespace harbor::native {
namespace {

BridgeValue callIn(const std::map<std::string, BridgeMethod>& methods, const std::string& method,
                   const std::vector<BridgeValue>& args) {
  if (engine::Application::platform() != engine::RuntimePlatform::Android)
    throw AndroidBridgeError("no Android side on this platform");
  auto it = methods.find(method);
  if (it == methods.end() || !it->second) throw AndroidBridgeError("java.lang.NoSuchMethodError: " + method);
  return it->second(args);
}

}  // namespace

BridgeValue AndroidJavaObject::Call(const std::string& method, const std::vector<BridgeValue>& args) const {
  return callIn(AndroidDevice::current().activityMethods, method, args);
}

BridgeValue AndroidJavaObject::CallStatic(const std::string& method, const std::vector<BridgeValue>& args) const {
  return callIn(AndroidDevice::current().activityStaticMethods, method, args);
}

std::shared_ptr<AndroidJavaObject> AndroidJavaClass::GetStaticObject(const std::string& field) const {
  if (engine::Application::platform() != engine::RuntimePlatform::Android)
    throw AndroidBridgeError("no Android side on this platform");
  if (m_class != kPlayerClass || field != "currentActivity")
    throw AndroidBridgeError("java.lang.NoSuchFieldError: " + m_class + "." + field);
  return std::make_shared<AndroidJavaObject>();
}

}  // namespace harbor::native
