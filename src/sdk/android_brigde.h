#pragma once
// AndroidBrigde (the scripts call it by this spelling): the scripts' general bridge to the
// Android side. It keeps the current activity and calls its methods, or its class's static
// methods, by name. Every failure (no Android side on this platform, a missing method) writes
// the error's text to the engine error log and gives the default. Main thread only.

#include <memory>
#include <string>
#include <type_traits>
#include <variant>
#include <vector>

#include "platform/native/android_bridge.h"

namespace harbor {

class AndroidBrigde {
 public:
  using Value = native::BridgeValue;

  static AndroidBrigde& Singleton();

  // The kept activity; with fromCache false a fresh read of it (not kept). None off Android.
  std::shared_ptr<native::AndroidJavaObject> GetCurrentActivity(bool fromCache);
  void RefreshCurrentActivity();

  void CallMethod(const std::string& method, const std::vector<Value>& parameters);
  void CallStaticMethod(const std::string& method, const std::vector<Value>& parameters);
  // The result as T (T's default when the call fails or gives another kind of value).
  template <class T>
  T CallMethod(const std::string& method, const std::vector<Value>& parameters) {
    return as<T>(call(false, method, parameters));
  }
  template <class T>
  T CallStaticMethod(const std::string& method, const std::vector<Value>& parameters) {
    return as<T>(call(true, method, parameters));
  }

 private:
  AndroidBrigde();
  Value call(bool isStatic, const std::string& method, const std::vector<Value>& parameters);
  template <class T>
  static T as(const Value& v) {
    if (const T* p = std::get_if<T>(&v)) return *p;
    return T{};
  }

  std::shared_ptr<native::AndroidJavaObject> m_javaObject;
};

}  // namespace harbor
