#pragma once
// A world on virtual time with the publisher SDK plug-in on a chosen platform: the simulated
// Android activity knows every method the back end calls (by name and signature), the handler
// slots and singletons start empty, and the engine log is captured.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/engine/application.h"
#include "platform/engine/console_log.h"
#include "platform/engine/load_hooks.h"
#include "platform/native/android_bridge.h"
#include "platform/native/native_messages.h"
#include "sdk/orvex_sdk.h"
#include "support/virtual_world.h"

namespace harbor::sdk {

struct OrvexMonoSingletonTestAccess {
  template <class T>
  static void reset() {
    OrvexMonoSingleton<T>::mInstance.reset();
    OrvexMonoSingleton<T>::mOnApplicationQuit = false;
  }
};

inline const std::string kRoleList = "SSSSSSSSJJSSSSSSSSS";

// Every method of the Android back end, with its signature.
inline const std::vector<std::pair<std::string, std::string>>& androidMethods() {
  static const std::vector<std::pair<std::string, std::string>> methods = {
      {"requestOrvexSdkInit", "(SS)V"},
      {"requestOrvexSdkSetListener", "(S)V"},
      {"requestOrvexSdkEnterLoginView", "()V"},
      {"requestOrvexSdkSwitchAccount", "()V"},
      {"requestOrvexSdkLogout", "()V"},
      {"requestOrvexSdkCreateRole", "(" + kRoleList + ")V"},
      {"requestOrvexSdkEnterGame", "(" + kRoleList + ")V"},
      {"requestOrvexSdkLevelUp", "(" + kRoleList + ")V"},
      {"requestOrvexSdkPay", "(SSSS" + kRoleList + ")V"},
      {"requestOrvexSdkNotifyKickResult", "(S)V"},
      {"requestShare", "(ZSSSSSIS)V"},
      {"requestOrvexSdkGetProtocolResult", "()S"},
      {"requestOrvexSdkSetAgreeProtocol", "()V"},
      {"requestOrvexSdksendEvent", "(SS)V"},
      {"requestOrvexSdksendAdjustEvent", "(SS)V"},
      {"requestOrvexSdkLogPurchase", "(SDS)V"},
      {"requestOrvexSdksetDisableEvent", "(S)V"},
      {"requestOrvexSdkOpenBrowser", "(S)V"},
      {"requestOrvexSdkShowAccountCenter", "()V"},
      {"requestOrvexSdkAccountCancellation", "()V"},
      {"requestOrvexSdkAccountUnCancellation", "()V"},
      {"requestOrvexSdkUploadIssue", "()V"},
      {"requestOrvexSdkExit", "()V"},
      {"requestOrvexSdkGetChannelId", "()I"},
      {"requestOrvexSdkGetChannelName", "()S"},
      {"requestOrvexSdkGetChannelSdkVersionName", "()S"},
      {"requestOrvexSdkisChannelHasExitDialog", "()Z"},
      {"requestOrvexSdkGetProjectId", "()S"},
      {"requestOrvexSdkGetCustomParams", "(S)S"},
      {"requestOrvexSdkcallExtendApi", "(I)Z"},
      {"requestOrvexSdkGetOAID", "()V"},
      {"requestShowAdBanner", "(S)V"},
      {"requestShowAdInterstialBanner", "(S)V"},
      {"requestShowAdVideo", "(S)V"},
      {"requestHideAdBanner", "()V"},
      {"GetCii", "()I"},
  };
  return methods;
}

class OrvexFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    native::AndroidDevice::reset();
    for (const auto& [name, signature] : androidMethods()) native::AndroidDevice::current().javaMethods[name] = {signature, nullptr};
    resetPlugin();
  }
  void TearDown() override {
    resetPlugin();
    native::AndroidDevice::reset();
    engine::Application::reset();
  }
  static void resetPlugin() {
    ReleaseHandlerSlots();
    OrvexMonoSingletonTestAccess::reset<OrvexSDK>();
    OrvexMonoSingletonTestAccess::reset<OrvexSDKImp>();
    OrvexMonoSingletonCreator::IsUnitTestMode = false;
    engine::resetLoadHooks();
  }
  // Sets the platform and runs the start-up hook, as the application start does.
  void start(engine::RuntimePlatform platform) {
    engine::Application::setPlatform(platform);
    engine::runLoadHooks();
  }
  std::vector<native::JavaCall>& calls() { return native::AndroidDevice::current().javaCalls; }
  const native::JavaCall& lastCall() {
    EXPECT_FALSE(calls().empty());
    return calls().back();
  }
  static Text textArg(const native::JavaCall& call, size_t i) { return std::get<Text>(call.args.at(i)); }
  // Posts as the native side and delivers at the next frame.
  void deliver(const std::string& object, const std::string& method, const std::string& text) {
    native::postNativeMessage(object, method, text);
    world.step();
  }
  // Fails when any log line holds one of the secrets.
  void expectNoSecretLogged(const std::vector<std::string>& secrets) {
    for (const engine::LogEntry& e : log.entries())
      for (const std::string& s : secrets) EXPECT_EQ(e.text.find(s), std::string::npos) << e.text;
  }

  testing::VirtualWorld world;
  engine::LogCapture log;
};

}  // namespace harbor::sdk
