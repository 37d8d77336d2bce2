#pragma once
// OrvexAndroidPlatform: the publisher SDK's Android back end, a component on the scene object
// "OrvexAndroidPlatform". Outbound, each operation calls a method by name and typed signature on
// the current activity (kept by OnInitAndroidClzz); a missing text passes as a null reference.
// Bridge errors (no current activity, a missing method, a failing native call) are not caught:
// AndroidBridgeError reaches the caller. Inbound, the native side's messages to the scene
// object arrive on the main thread (native/native_messages.h) and become handler calls on the
// slots of orvex_types.h; a message read as JSON that is not a JSON object calls nothing and
// logs an error line. Main thread only.
//
// With isDebug set, the role, payment, kick-off, share and protocol operations trace their
// fields to the engine log; no line ever holds the product key or an account token.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "platform/engine/component.h"
#include "platform/native/android_bridge.h"
#include "sdk/orvex_types.h"

namespace harbor::sdk {

class OrvexAndroidPlatform : public engine::Component {
 public:
  static constexpr const char* kObjectName = "OrvexAndroidPlatform";

  void OnInitAndroidClzz();
  void SetDebug(bool debug) { isDebug = debug; }
  bool IsDebug() const { return isDebug; }

  void OrvexsdkInit(const Text& productId, const Text& productKey);
  void OrvexsdkAgreeProtocol(const Text& s);
  void OrvexsdkEnterLoginView();
  void OrvexsdkSwitchAccount();
  void OrvexsdkLogout();
  void OrvexsdkRoleRegisterWithGameRoleInfo(const OrvexGameRoleInfo& roleInfo);
  void OrvexsdkRoleLoginWithGameRoleInfo(const OrvexGameRoleInfo& roleInfo);
  void OrvexsdkRoleLevelUpWithGameRoleInfo(const OrvexGameRoleInfo& roleInfo);
  void OrvexsdkIapPurchaseWithData(const OrvexGameRoleInfo& roleInfo, const OrvexPaymentParameters& paymentParameters);
  void OrvexsdkCpKickOffCallBackWithResult(const Text& result);
  void OrvexsdkShare(const OrvexShareInfo& shareInfo);
  Text OrvexsdkGetProtocolResult();
  void OrvexsdkSetAgreeProtocol();
  void OrvexsdksendEvent(const Text& eventName, const std::optional<TextMap>& parameters);
  void AdjustEvent(const Text& customEvent, const std::optional<TextMap>& parameters);
  void LogPurchase(const Text& orderId, double amount, const Text& currency);
  void SetDisableEvent(const Text& jsonStr);
  void OrvexsdkOpenBrowser(const Text& openID);
  void OrvexsdkShowAccountCenter();
  void OrvexsdkAccountCancellation();
  void OrvexsdkAccountUnCancellation();
  void OrvexsdkUploadIssue();
  void requestOrvexSdkExit();
  void Exit(OrvexExitDelegateProxy::ExitDelegateProxy onExitDelegateProxy);
  // Stores the handler and calls nothing.
  void AddExitListener(OrvexExitDelegateProxy::ExitDelegateProxy onExitDelegateProxy);
  // Empties the exit slot, whatever handler is given.
  void RemoveExitListener(const OrvexExitDelegateProxy::ExitDelegateProxy& onExitDelegateProxy);
  std::int32_t GetChannelId();
  Text GetChannelName();
  Text GetChannelSdkVersionName();
  bool IsChannelHasExitDialog();
  Text GetProjectId();
  Text GetCustomParams(const Text& key);
  bool CallExtendApi(std::int32_t extendType);
  void GetOAID(OrvexGetOAIDDelegateProxy::GetOAIDDelegateProxy onGetOaidDelegateProxy);
  void ShowAdBanner(const Text& bannerID, OrvexAdPlayDelegateProxy::AdPlayDelegateProxy onAdPlayDelegateProxy);
  void ShowAdInterstialBanner(const Text& interstialBannerID,
                              OrvexAdPlayDelegateProxy::AdPlayDelegateProxy onAdPlayDelegateProxy);
  void ShowAdVideo(const Text& videoID, OrvexAdPlayDelegateProxy::AdPlayDelegateProxy onAdPlayDelegateProxy);
  void HideAdBanner();
  std::int32_t GetCii();

  // Inbound messages, by the native side's method names.
  void onInitSuccess(const std::string& msg);
  void onInitFaliure(const std::string& msg);
  void onLoginSuccess(const std::string& msg);
  void onLoginCancel(const std::string& msg);
  void onLoginFailed(const std::string& msg);
  void onLogonInvalid(const std::string& msg);
  void onSwitchAccountSuccess(const std::string& msg);
  void onSwtichAccountFaliure(const std::string& msg);
  void onSwitchAccountCancel(const std::string& msg);
  void onLogoutSuccess(const std::string& msg);
  void onLogoutFailure(const std::string& msg);
  void onExitSuccess(const std::string& msg);
  void onExitFailure(const std::string& msg);
  void onPaySuccess(const std::string& msg);
  void onPayFailed(const std::string& msg);
  void onPayCancel(const std::string& msg);
  void onShareSuccessdAction(const std::string& msg);
  void onShareFailedAction(const std::string& msg);
  void onShareCancelAction(const std::string& msg);
  void onClickProtocol(const std::string& msg);
  void onAdClickedAction(const std::string& msg);
  void onAdClosedAction(const std::string& msg);
  void onAdPlayCompleteAction(const std::string& msg);
  void onAdPlayFailedAction(const std::string& msg);
  void onGetOAIDResultAction(const std::string& msg);
  void onOpenBrowserSucccess(const std::string& msg);
  void onOpenBrowserFailed(const std::string& msg);
  void onAccountUnCancellationSuccess(const std::string& msg);
  void onAccountUnCancellationFail(const std::string& msg);
  void onAccountDeleteationSuccess(const std::string& msg);
  void onAccountDeleteationCancel(const std::string& msg);

 protected:
  bool receiveMessage(const std::string& method, const std::string& value) override;

 private:
  const native::AndroidJavaObject& activity() const;
  void roleReport(const char* traceName, const char* method, const OrvexGameRoleInfo& roleInfo);

  std::shared_ptr<native::AndroidJavaObject> _activityHandle;
  bool isDebug = false;
};

}  // namespace harbor::sdk
