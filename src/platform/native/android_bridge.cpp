/*
 * Answers Java-style calls from an in-process record of an Android device instead of a Java
 * runtime. The class, activity and object wrappers hold no device state themselves: they read the
 * one AndroidDevice that current() returns, so what is set there decides the results. Untyped
 * calls look up a handler by name; typed calls also match a signature and are logged. Failures
 * surface as AndroidBridgeError.
 */
#include "platform/native/android_bridge.h"

#include "platform/engine/application.h"

namespace harbor::native {

AndroidDevice& AndroidDevice::current() {
  static AndroidDevice device;
  return device;
}

// Assigns over the same object, so references from current() stay valid and see the fresh values.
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

// The second argument is ignored. The failure switch is tested before the package name, so it wins
// when both would throw.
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
  // An entry holding an empty function counts as missing; calling it would throw
  // std::bad_function_call instead of a bridge error.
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
  // Having no activity is a null result, not an exception, so callers must test the pointer.
  if (!AndroidDevice::current().hasActivity) return nullptr;
  return std::make_shared<AndroidJavaObject>();
}

// Letters are picked by position: arguments holding the first and third JavaArg alternatives, with
// a result kind of value 2, give "(SI)Z". Both tables must therefore change together with the
// variant and the enum.
std::string javaSignature(const std::vector<JavaArg>& args, JavaResultKind result) {
  static constexpr char kArgLetters[] = {'S', 'Z', 'I', 'J', 'D'};
  static constexpr char kResultLetters[] = {'V', 'S', 'Z', 'I'};
  std::string out = "(";
  for (const JavaArg& arg : args) out += kArgLetters[arg.index()];
  out += ')';
  out += kResultLetters[static_cast<int>(result)];
  return out;
}

// Shared path of the typed wrappers below. The returned alternative always matches the requested
// kind, whatever the configured answer holds.
JavaResult AndroidJavaObject::callTyped(const std::string& method, const std::vector<JavaArg>& args,
                                        JavaResultKind result) const {
  if (engine::Application::platform() != engine::RuntimePlatform::Android)
    throw AndroidBridgeError("no Android side on this platform");
  AndroidDevice& device = AndroidDevice::current();
  const std::string signature = javaSignature(args, result);
  // Logged before the lookup, so calls that then fail are recorded too; calls refused for the
  // platform are not.
  device.javaCalls.push_back({method, signature, args});
  auto it = device.javaMethods.find(method);
  // The signature must match exactly: a known name called with other argument types or another
  // result kind fails like an unknown one.
  if (it == device.javaMethods.end() || it->second.signature != signature)
    throw AndroidBridgeError("java.lang.NoSuchMethodError: " + method + signature);
  if (device.failActivityCalls) throw AndroidBridgeError(method + " failed");
  JavaResult answer;
  if (it->second.answer) answer = it->second.answer(args);
  // An absent answer or one of the wrong type becomes the kind's default: an empty optional, false
  // or 0. An Int call whose answer holds a bool returns 0, for example.
  switch (result) {
    case JavaResultKind::Void: return std::monostate{};
    case JavaResultKind::String:
      if (!std::holds_alternative<std::optional<std::string>>(answer)) return std::optional<std::string>{};
      return answer;
    case JavaResultKind::Boolean:
      if (!std::holds_alternative<bool>(answer)) return false;
      return answer;
    case JavaResultKind::Int:
      if (!std::holds_alternative<std::int32_t>(answer)) return std::int32_t{0};
      return answer;
  }
  return std::monostate{};
}

void AndroidJavaObject::CallVoid(const std::string& method, const std::vector<JavaArg>& args) const {
  callTyped(method, args, JavaResultKind::Void);
}

std::optional<std::string> AndroidJavaObject::CallString(const std::string& method,
                                                         const std::vector<JavaArg>& args) const {
  // std::get cannot throw here, because callTyped has already settled the alternative; the same
  // holds for the two wrappers below. Bridge errors still reach the caller.
  return std::get<std::optional<std::string>>(callTyped(method, args, JavaResultKind::String));
}

bool AndroidJavaObject::CallBool(const std::string& method, const std::vector<JavaArg>& args) const {
  return std::get<bool>(callTyped(method, args, JavaResultKind::Boolean));
}

std::int32_t AndroidJavaObject::CallInt(const std::string& method, const std::vector<JavaArg>& args) const {
  return std::get<std::int32_t>(callTyped(method, args, JavaResultKind::Int));
}

}  // namespace harbor::native
