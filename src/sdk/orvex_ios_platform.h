#pragma once
// OrvexiOSPlatform: the publisher SDK's iOS back end, a component on the scene object
// "OrvexiOSPlatform". No native iOS SDK is bound here: the outbound operations only write their
// debug traces (with isDebug set) and the queries give the empty text. Inbound, the native
// side's messages to the scene object (native/native_messages.h) become handler calls on the
// slots of orvex_types.h, as on Android but with the iOS keys; a message that should read as a
// JSON object and does not calls nothing and logs an error line. Main thread only.

#include <string>

#include "platform/engine/component.h"
#include "sdk/orvex_types.h"

namespace harbor::sdk {

class OrvexiOSPlatform : public engine::Component {
 public:
  static constexpr const char* kObjectName = "OrvexiOSPlatform";

  // The share target code of the trace: QQ "1" ... SINA "5", anything else "6".
  static std::string shareTargetCode(SharePlatform platform);

  void SetDebug(bool debug) { isDebug = debug; }
  bool IsDebug() const { return isDebug; }

  void OrvexsdkInit(const Text& orvexProductId, const Text& orvexProductKey);
  void OrvexsdkEnterLoginView() {}
  void OrvexsdkLogout() {}
  void OrvexsdkSwitchAccount() {}
  void OrvexsdkShowAccountCenter() {}
  void OrvexsdkAccountCancellation() {}
  void OrvexsdkAccountUnCancellation() {}
  void OrvexsdkSetAgreeProtocol() {}
  void OrvexsdkOpenBrowser(const Text& openID);
  void OrvexsdksendEvent(const Text& eventName, const std::optional<TextMap>& parameters);
  void LogPurchase(const Text& orderId, double amount, const Text& currency, const Text& paramter);
  void OrvexsdkIapPurchaseWithData(const OrvexPaymentParameters& paymentParametersData);
  void OrvexsdkRoleLoginWithGameRoleInfo(const OrvexGameRoleInfo& roleInfo);
  void OrvexsdkRoleRegisterWithGameRoleInfo(const OrvexGameRoleInfo& roleInfo);
  void OrvexsdkRoleLevelUpWithGameRoleInfo(const OrvexGameRoleInfo& roleInfo);
  void OrvexsdkShare(const OrvexShareInfo& shareInfo);
  void OrvexsdkCpKickOffCallBackWithResult(const Text& result);
  Text OrvexsdkGetProtocolResult();
  Text GetUserName();
  Text GetUserId();
  Text GetSdkId();
  Text GetDeviceNum();
  void LogoutAndSowLoginView();
  void ShowUserCenter();
  void PostSplashScreenEndSuccess();

  // Inbound messages, by the native side's method names.
  void onInitSuccess(const std::string& msg);
  void onClickProtocol(const std::string& msg);
  void onLoginSuccess(const std::string& msg);
  void onLoginFailed(const std::string& msg);
  void onReLoginFromInvalid(const std::string& msg);
  void onLogonInvalid(const std::string& msg);
  void onSwitchAccountSuccess(const std::string& msg);
  void onLogoutSuccess(const std::string& msg);
  void onPaySuccess(const std::string& msg);
  void onPayFailed(const std::string& msg);
  void onShareSuccessdAction(const std::string& msg);
  void onShareFailedAction(const std::string& msg);
  void onOpenBrowserSucccess(const std::string& msg);
  void onOpenBrowserFailed(const std::string& msg);
  void onAccountUnCancellationSuccess(const std::string& msg);
  void onAccountUnCancellationFail(const std::string& msg);
  void onAccountDeleteationSuccess(const std::string& msg);

 protected:
  bool receiveMessage(const std::string& method, const std::string& value) override;

 private:
  void traceRole(const char* header, const OrvexGameRoleInfo& roleInfo) const;
  Text query(const char* header, const char* label) const;

  bool isDebug = false;
};

}  // namespace harbor::sdk
