/*
 * Keeps one Android activity object and sends method calls by name to it. The first use of
 * Singleton builds the instance, which reads the activity once. Instance and static calls, with or
 * without a typed result, all meet in call, where exceptions become a log line and a default
 * value.
 */
#include "sdk/android_brigde.h"

#include <exception>

#include "platform/engine/console_log.h"

namespace harbor {
namespace {

std::shared_ptr<native::AndroidJavaObject> readActivity() {
  try {
    native::AndroidJavaClass player(native::AndroidJavaClass::kPlayerClass);
    return player.GetStaticObject("currentActivity");
  } catch (const std::exception& e) {
    engine::ConsoleLog::error(e.what());
    return nullptr;
  }
}

}  // namespace

AndroidBrigde& AndroidBrigde::Singleton() {
  static AndroidBrigde instance;
  return instance;
}

AndroidBrigde::AndroidBrigde() : m_javaObject(readActivity()) {}

std::shared_ptr<native::AndroidJavaObject> AndroidBrigde::GetCurrentActivity(bool fromCache) {
  return fromCache ? m_javaObject : readActivity();
}

void AndroidBrigde::RefreshCurrentActivity() { m_javaObject = readActivity(); }

AndroidBrigde::Value AndroidBrigde::call(bool isStatic, const std::string& method, const std::vector<Value>& parameters) {
  try {
    // Thrown inside the try so that a missing activity is logged and answered like a failed call.
    // RefreshCurrentActivity can fill the pointer later.
    if (!m_javaObject) throw native::AndroidBridgeError("no current activity");
    return isStatic ? m_javaObject->CallStatic(method, parameters) : m_javaObject->Call(method, parameters);
  } catch (const std::exception& e) {
    engine::ConsoleLog::error(e.what());
    return {};
  }
}

void AndroidBrigde::CallMethod(const std::string& method, const std::vector<Value>& parameters) {
  call(false, method, parameters);
}

void AndroidBrigde::CallStaticMethod(const std::string& method, const std::vector<Value>& parameters) {
  call(true, method, parameters);
}

}  // namespace harbor
