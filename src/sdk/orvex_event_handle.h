#pragma once
// OrvexSDKEventHandle: the scene component that joins the publisher SDK (OrvexSDK) to the
// scripts. Main thread only.
//
// Start logs "scene  start ", switches the SDK's debug output on, builds the project record from
// the two settings below, waits for the player's agreement to the SDK protocol (then
// InitWithOrvexSDK) and registers the login-invalid handler. The scripts' operations forward to
// the facade; role and payment records are filled from the scripts' JSON by key (a missing key
// leaves the field with no value; a number member reads as its literal text). JSON that is not
// an object throws std::invalid_argument and nothing reaches the SDK.
//
// Each handler logs its lines through showLog and calls the static method of the script type
// "OrvexSDK" named in its row through ILScriptBinder::InvokeStatic (codes as int32, missing user
// fields as nil). Without a bound domain the call is dropped with one warning line. The product
// key and the access token are never logged.

#include <string>

#include "platform/engine/component.h"
#include "sdk/orvex_types.h"

namespace harbor::sdk {

class OrvexSDKEventHandle : public engine::Component {
 public:
  // Settings issued by the publisher (set on the scene object; no value is built in).
  std::string orvexProductId;
  std::string orvexProductKey;

  void start() override;

  // Script-facing.
  void onLogin();
  void onPay(const std::string& json);
  void onExit();
  void onCreatRole(const std::string& json);
  void onEnterGame(const std::string& json);
  void onUpdateRoleInfo(const std::string& json);
  void onLogoutAction();
  std::string GetGameId() const { return orvexProductId; }
  void onSwitchAccount();
  void onShowAccountCenter();
  void onZhuXiaoAction();
  void onCancelZhuXiaoAction();
  void onResumeGame();
  void onNext() {}
  void onUserCenter();
  void onGlobalUploadAction();

  // Sample actions with fixed test values.
  void onShareAction();
  void onAdAction();
  void OnSendEvent();
  void OnAdjustEvent();
  void LogPurchase();
  void OnSetDisableEvent();
  void onOpenBrowerAction();

  // Handlers.
  void OnOrvexInitCallBack(OrvexSDKResult code, const Text& msg);
  void OnInitProjectCallBack(OrvexSDKResult code, const Text& msg);
  void OnAgreeSDKProtocolCallBack();
  void OnLoginCallBack(OrvexSDKResult code, const UserInfoPtr& user, const Text& msg);
  void OnSwitchAccountCallBack(OrvexSDKResult code, const UserInfoPtr& user, const Text& msg);
  void OnLoginInvalidCallBack(OrvexSDKLoginInvalidResult result, const Text& msg);
  void OnLogOutCallBack(OrvexSDKResult result, const Text& msg);
  void OnPayCallback(OrvexSDKResult code, const PaymentOrderPtr& order, const Text& msg);
  void OnExitCallBack(OrvexSDKResult code, const Text& msg);

  static void showLog(const std::string& title, const std::string& message);
  // The role record of the scripts' JSON text (throws std::invalid_argument when not an object).
  static OrvexGameRoleInfo roleFromJson(const std::string& json);
  static OrvexPaymentParameters paymentFromJson(const std::string& json);
};

}  // namespace harbor::sdk
