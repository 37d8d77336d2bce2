#pragma once
// OrvexSDK: the publisher SDK plug-in's facade, and OrvexSDKImp, the one implementation object
// behind it. Main thread only.
//
// Each facade operation takes OrvexSDKImp::Instance() and calls its operation of the same name
// (none: after the application began to quit, or outside play mode, the operation does nothing
// but write one warning line, and queries give "" and 0). The implementation first stores the
// operation's handlers in their slots, whatever the platform, then hands the call to the back
// end of the running platform: OrvexiOSPlatform on the iPhone player, OrvexAndroidPlatform on
// Android; in the editor and elsewhere it does nothing more. A back end that is missing there
// (start-up hook not run, or destroyed) gives one error line instead of the call. Errors of the
// Android bridge are not caught: they reach the caller.
//
// The back ends are made at start by the run-on-load hook OrvexSDKLoader::EngineSuportListenerLoader,
// on scene objects named after them that survive scene loads; the Android one's name is where
// the native side sends its messages (SdkProtocolAgree tells it). The product key passes to the
// back end's initialisation and is never logged.

#include <cstdint>
#include <optional>
#include <string>

#include "platform/engine/ref.h"
#include "sdk/orvex_android_platform.h"
#include "sdk/orvex_ios_platform.h"
#include "sdk/orvex_singleton.h"
#include "sdk/orvex_types.h"

namespace harbor::sdk {

using MarketSwitches = OrderedMap<MARKET_EVENT, bool>;

class OrvexSDKImp : public OrvexMonoSingleton<OrvexSDKImp> {
 public:
  OrvexSDKImp();

  bool isDebug = false;
  engine::Ref<OrvexiOSPlatform> _orvexiOSPlatform;
  engine::Ref<OrvexAndroidPlatform> _orvexAndroidPlatform;
  // Each MARKET_EVENT value -> its own name.
  OrderedMap<MARKET_EVENT, std::string> marketBundleMap;

  bool IsDebug() const { return isDebug; }
  // Makes the running platform's back end (once: a back end already made is kept).
  void EngineSuportListener();
  void OnInitListener() { EngineSuportListener(); }
  // The engine's three editors.
  static bool IsRuntimeEditor();
  void OnSingletonDestroy() override;

  void SetDebug(bool debug);
  void InitWithOrvexSDK(const OrvexProject& project, OrvexInitDelegateProxy::InitDelegateProxy onInitDelegateProxy);
  void SdkProtocolAgree(OrvexInitDelegateProxy::ProtocolAgree onProtocolAgree);
  void Login(OrvexLoginDelegateProxy::LoginDelegateProxy onLoginDelegateProxy,
             OrvexSwitchAccDelegateProxy::SwitchAccDelegateProxy onSwitchAccDelegateProxy);
  void EnterGame(const OrvexGameRoleInfo& roleInfo);
  void CreateNewRole(const OrvexGameRoleInfo& roleInfo);
  void RoleLevelUp(const OrvexGameRoleInfo& roleInfo);
  void Logout(OrvexLogoutDelegateProxy::LogutDelegateProxy onLogoutDelegateProxy);
  void SDKLoginInvalid(OrvexLogoutDelegateProxy::LoginInvalidDelegateProxy onLoginInvalidDelegateProxy);
  void Pay(const OrvexPaymentParameters& paymentParametersData, const OrvexGameRoleInfo& roleInfo,
           OrvexPayDelegateProxy::PayDelegateProxy onPayDelegateProxy);
  void CpKickOffCallBackWithResult(const Text& result);
  Text GetProtocolResult();
  void SetAgreeProtocol();
  void OpenBrowser(const Text& openID, OrvexOpenBrowerDelegateProxy::OpenBrowerDelegateProxy openBrowerDelegateProxy);
  void ShowAccountCenter();
  void AccountCancellation(OrvexAccountDeleteProxy::AccountDeleteDelegateProxy accountDeleteDelegateProxy);
  void AccountUnCancellation(
      OrvexAccountUnCancellationDelegateProxy::AccountUnCancellationDelegateProxy accountUnCancellationDelegateProxy);
  void SwitchAccount();
  void Share(const OrvexShareInfo& shareInfo, OrvexShareDelegateProxy::ShareDelegateProxy onShareDelegateProxy);
  void SendEvent(const Text& eventName, const std::optional<TextMap>& parameters = std::nullopt);
  void AdjustEvent(const Text& customEvent, const std::optional<TextMap>& parameters = std::nullopt);
  void LogPurchase(const Text& orderId, double amount, const Text& currency,
                   const std::optional<TextMap>& paramter = std::nullopt);
  void SetDisableEvent(const MarketSwitches& bundle);
  std::int32_t GetCii();
  OrvexiOSPlatform* iOSExtra() const { return _orvexiOSPlatform.get(); }
  OrvexAndroidPlatform* AndroidExtra() const { return _orvexAndroidPlatform.get(); }

 private:
  static bool onIOS();
  static bool onAndroid();
  // The back end for a call on its platform; none, with an error line, when it is missing.
  OrvexiOSPlatform* ios(const char* operation) const;
  OrvexAndroidPlatform* android(const char* operation) const;
};

class OrvexSDK : public OrvexMonoSingleton<OrvexSDK> {
 public:
  void SetDebug(bool isDebug);
  void InitWithOrvexSDK(const OrvexProject& project, OrvexInitDelegateProxy::InitDelegateProxy onInitDelegateProxy);
  void SdkProtocolAgree(OrvexInitDelegateProxy::ProtocolAgree onProtocolAgree);
  void Login(OrvexLoginDelegateProxy::LoginDelegateProxy onLoginDelegateProxy,
             OrvexSwitchAccDelegateProxy::SwitchAccDelegateProxy onSwitchAccDelegateProxy);
  void EnterGame(const OrvexGameRoleInfo& roleInfo);
  void CreateNewRole(const OrvexGameRoleInfo& roleInfo);
  void RoleLevelUp(const OrvexGameRoleInfo& roleInfo);
  void Logout(OrvexLogoutDelegateProxy::LogutDelegateProxy onLogoutDelegateProxy);
  void SDKLoginInvalid(OrvexLogoutDelegateProxy::LoginInvalidDelegateProxy onLoginInvalidDelegateProxy);
  void Pay(const OrvexPaymentParameters& paymentParametersData, const OrvexGameRoleInfo& roleInfo,
           OrvexPayDelegateProxy::PayDelegateProxy onPayDelegateProxy);
  void CpKickOffCallBackWithResult(const Text& result);
  Text GetProtocolResult();
  void SetAgreeProtocol();
  void OpenBrowser(const Text& openID, OrvexOpenBrowerDelegateProxy::OpenBrowerDelegateProxy openBrowerDelegateProxy);
  void ShowAccountCenter();
  void AccountCancellation(OrvexAccountDeleteProxy::AccountDeleteDelegateProxy accountDeleteDelegateProxy);
  void AccountUnCancellation(
      OrvexAccountUnCancellationDelegateProxy::AccountUnCancellationDelegateProxy accountUnCancellationDelegateProxy);
  void SwitchAccount();
  void Share(const OrvexShareInfo& shareInfo, OrvexShareDelegateProxy::ShareDelegateProxy onShareDelegateProxy);
  void SendEvent(const Text& eventName, const std::optional<TextMap>& parameters = std::nullopt);
  void AdjustEvent(const Text& customEvent, const std::optional<TextMap>& parameters = std::nullopt);
  void LogPurchase(const Text& orderId, double amount, const Text& currency,
                   const std::optional<TextMap>& paramter = std::nullopt);
  void SetDisableEvent(const MarketSwitches& bundle);
  std::int32_t GetCii();
  OrvexiOSPlatform* iOSExtra();
  OrvexAndroidPlatform* AndroidExtra();

 private:
  // The implementation, or none with a warning line naming the operation.
  static OrvexSDKImp* imp(const char* operation);
};

struct OrvexSDKLoader {
  // The run-on-load hook: makes the implementation and the running platform's back end.
  static void EngineSuportListenerLoader();
};

}  // namespace harbor::sdk
