#pragma once
// QuickSDKIns: the scene component that joins the channel-aggregation SDK (native::QuickSDK) to
// the scripts. Main thread only.
//
// Start makes this component the SDK's listener and initialises the SDK; each frame the back
// key (escape) runs onExit. The scripts' operations fill the SDK's records from their JSON by
// key (a missing key leaves no value, except the listed defaults; a number member reads as its
// literal text). onPay reads "price" locale-free as a whole decimal number (exponent allowed,
// finite): missing or anything else throws std::invalid_argument and nothing reaches the SDK,
// as does JSON that is not an object. Listener results go to static methods of the script type
// "QuickSDK"; tokens are never logged.

#include <string>

#include "platform/engine/component.h"
#include "platform/native/quick_sdk.h"

namespace harbor::sdk {

class QuickSDKIns : public engine::Component, public native::QuickSDKListener {
 public:
  void start() override;
  void update() override;

  // Script-facing.
  void onLogin();
  void onLogout();
  void onPay(const std::string& json);
  void onExit();
  std::string GetGameID() const { return "6"; }
  void onCreatRole(const std::string& json);
  void onEnterGame(const std::string& json);
  void onUpdateRoleInfo(const std::string& json);

  // Listener.
  void onInitSuccess() override;
  void onInitFailed(native::ErrorMsg message) override;
  void onLoginSuccess(native::UserInfo userInfo) override;
  void onSwitchAccountSuccess(native::UserInfo userInfo) override;
  void onLoginFailed(native::ErrorMsg errMsg) override;
  void onLogoutSuccess() override;
  void onPaySuccess(native::PayResult payResult) override;
  void onPayFailed(native::PayResult payResult) override;
  void onPayCancel(native::PayResult payResult) override;
  void onExitSuccess() override;
  void onSucceed(std::string) override {}
  void onFailed(std::string) override {}
  void onCallbackSuccess(std::string) override {}
  void onCallbackFaild(std::string) override {}
  void onPrivaceAgree() override {}
  void onPrivaceRefuse() override {}

  void onDestroy() override;

  // The records of the scripts' JSON texts (throw std::invalid_argument as above).
  static native::OrderInfo orderFromJson(const std::string& json);
  // The role of a role report; `withCreateTime` for onCreatRole only. Defaults applied.
  static native::GameRoleInfo roleFromJson(const std::string& json, bool withCreateTime);
  static native::GameRoleInfo payRoleFromJson(const std::string& json);
};

}  // namespace harbor::sdk
