/*
 * Carries a game's SDK calls through two layers down to the iOS or Android back end. OrvexSDK
 * methods fetch the implementation through imp and pass their arguments on; OrvexSDKImp methods
 * put the handlers they receive into static slots and then choose a back end by platform. The load
 * hook registered at the bottom has to run before the platform calls, because EngineSuportListener
 * is what fills the back-end references. Each slot holds one handler, so a later call of the same
 * operation replaces the earlier one's.
 */
#include "sdk/orvex_sdk.h"

#include <utility>

#include "platform/engine/application.h"
#include "platform/engine/console_log.h"
#include "platform/engine/load_hooks.h"
#include "platform/engine/scene_object.h"
#include "sdk/orvex_encoding.h"

namespace harbor::sdk {

using engine::Application;
using engine::RuntimePlatform;

// ---- OrvexSDKImp ----

OrvexSDKImp::OrvexSDKImp() {
  // The position in this table is the event's numeric value: index 0 gives MARKET_ALL, index 6
  // gives MARKET_PAY_SUCCESS. An entry moved or inserted in the middle would pair the events after
  // it with other names.
  static constexpr const char* kNames[] = {
      "MARKET_ALL",          "MARKET_REGISTER_SUCCESS", "MARKET_LOGIN_SUCCESS", "MARKET_LOGIN_FAILED",
      "MARKET_LOGIN_CANCEL", "MARKET_LOGOUT_SUCCESS",   "MARKET_PAY_SUCCESS",   "MARKET_PAY_FAILED",
      "MARKET_PAY_CANCEL",   "MARKET_BEFORE_PAY"};
  // The bound must equal the number of names above. A larger one would read past the table, and a
  // smaller one would leave events unnamed, which SetDisableEvent would then send as plain
  // numbers.
  for (int i = 0; i < 10; ++i) marketBundleMap.set(static_cast<MARKET_EVENT>(i), kNames[i]);
}

// The platform is read afresh on each call and has one value at a time, so onIOS and onAndroid
// cannot both hold. The if / else if pairs below rely on that.
bool OrvexSDKImp::IsRuntimeEditor() { return Application::platform() == RuntimePlatform::Editor; }
bool OrvexSDKImp::onIOS() { return Application::platform() == RuntimePlatform::IPhone && !IsRuntimeEditor(); }
bool OrvexSDKImp::onAndroid() { return Application::platform() == RuntimePlatform::Android && !IsRuntimeEditor(); }

// Looks up the back end and reports its absence in one place, so callers only test the pointer.
// With none present, ios("Login") logs "OrvexSDK Login: no iOS back end." and returns null. The
// pointer is borrowed from the reference and is meant for use within the current call.
OrvexiOSPlatform* OrvexSDKImp::ios(const char* operation) const {
  OrvexiOSPlatform* platform = _orvexiOSPlatform.get();
  if (!platform) engine::ConsoleLog::error(std::string("OrvexSDK ") + operation + ": no iOS back end.");
  return platform;
}

OrvexAndroidPlatform* OrvexSDKImp::android(const char* operation) const {
  OrvexAndroidPlatform* platform = _orvexAndroidPlatform.get();
  if (!platform) engine::ConsoleLog::error(std::string("OrvexSDK ") + operation + ": no Android back end.");
  return platform;
}

// In the editor and on other platforms neither branch is taken, so both references stay empty
// after this call.
void OrvexSDKImp::EngineSuportListener() {
  engine::ConsoleLog::info("OrvexSDK: EngineSuportListener");
  if (onIOS() && !_orvexiOSPlatform) {
    engine::Ref<engine::SceneObject> object = engine::SceneObject::create(OrvexiOSPlatform::kObjectName);
    // The back end must outlast the scene it was made in; otherwise the next scene change would
    // take it away and later operations would find none.
    object->dontDestroyOnLoad();
    _orvexiOSPlatform = &object->addComponent<OrvexiOSPlatform>();
    _orvexiOSPlatform->setName(OrvexiOSPlatform::kObjectName);
  } else if (onAndroid() && !_orvexAndroidPlatform) {
    engine::Ref<engine::SceneObject> object = engine::SceneObject::create(OrvexAndroidPlatform::kObjectName);
    object->dontDestroyOnLoad();
    _orvexAndroidPlatform = &object->addComponent<OrvexAndroidPlatform>();
    _orvexAndroidPlatform->setName(OrvexAndroidPlatform::kObjectName);
    // Comes last, when the component exists, is stored and has its name. The iOS branch has no
    // such step.
    _orvexAndroidPlatform->OnInitAndroidClzz();
  }
}

// Dispose calls this outside unit-test mode, before it destroys the implementation's own scene
// object. The back ends sit on separate scene objects, so that destruction would not reach them
// and they are destroyed here by hand.
void OrvexSDKImp::OnSingletonDestroy() {
  OrvexMonoSingleton<OrvexSDKImp>::OnSingletonDestroy();
  if (OrvexiOSPlatform* p = _orvexiOSPlatform.get()) engine::destroy(p);
  if (OrvexAndroidPlatform* p = _orvexAndroidPlatform.get()) engine::destroy(p);
  // Emptying both references lets a later EngineSuportListener make a new back end, since it tests
  // them before creating anything.
  _orvexiOSPlatform.reset();
  _orvexAndroidPlatform.reset();
}

// Unlike the other operations this one does not branch on the platform: it tells whichever back
// end exists and stays silent when there is none. The flag reaches only a back end that has
// already been made, while the copy kept here controls the trace in InitWithOrvexSDK.
void OrvexSDKImp::SetDebug(bool debug) {
  isDebug = debug;
  if (OrvexiOSPlatform* p = _orvexiOSPlatform.get()) p->SetDebug(debug);
  if (OrvexAndroidPlatform* p = _orvexAndroidPlatform.get()) p->SetDebug(debug);
}

void OrvexSDKImp::InitWithOrvexSDK(const OrvexProject& project,
                                   OrvexInitDelegateProxy::InitDelegateProxy onInitDelegateProxy) {
  // The handler is stored before the back end is called, so that an answer arriving during the
  // call already finds it. The other operations with handlers keep the same order.
  OrvexInitDelegateProxy::ONInitDelegateProxy = std::move(onInitDelegateProxy);
  // A missing id or key becomes an empty string, so the back end receives two strings in every
  // case.
  const std::string id = project.orvexProductId.value_or("");
  const std::string key = project.orvexProductKey.value_or("");
  // The trace comes before the platform branch, so in debug mode the id is logged even where no
  // back end is called, such as in the editor.
  if (isDebug) {
    traceHeader("InitWithOrvexSDK");
    traceField("orvexProductId", id);
  }
  if (onIOS()) {
    if (auto* p = ios("InitWithOrvexSDK")) p->OrvexsdkInit(id, key);
  } else if (onAndroid()) {
    if (auto* p = android("InitWithOrvexSDK")) p->OrvexsdkInit(id, key);
  }
}

// Runs the iOS call on iOS, the Android call on Android, nothing elsewhere.
#define ORVEX_DISPATCH(operation, iosCall, androidCall)        \
  do {                                                         \
    if (onIOS()) {                                             \
      if (auto* p = ios(operation)) p->iosCall;                \
    } else if (onAndroid()) {                                  \
      if (auto* p = android(operation)) p->androidCall;        \
    }                                                          \
  } while (false)

void OrvexSDKImp::SdkProtocolAgree(OrvexInitDelegateProxy::ProtocolAgree onProtocolAgree) {
  OrvexInitDelegateProxy::ONProtocolAgree = std::move(onProtocolAgree);
  // On iOS the operation ends with the handler stored; no native call follows.
  if (onIOS()) return;
  // The name is read from the live scene object rather than from kObjectName, so the native side
  // is told what the object is called at this moment.
  if (onAndroid())
    if (auto* p = android("SdkProtocolAgree")) p->OrvexsdkAgreeProtocol(p->sceneObject().name());
}

void OrvexSDKImp::Login(OrvexLoginDelegateProxy::LoginDelegateProxy onLoginDelegateProxy,
                        OrvexSwitchAccDelegateProxy::SwitchAccDelegateProxy onSwitchAccDelegateProxy) {
  OrvexLoginDelegateProxy::ONLoginDelegateProxy = std::move(onLoginDelegateProxy);
  // SwitchAccount takes no handler, so within this class the account-switch slot is filled here
  // alone.
  OrvexSwitchAccDelegateProxy::ONSwitchAccDelegateProxy = std::move(onSwitchAccDelegateProxy);
  // The macro pastes each call after p-> as text, so only the branch taken evaluates its
  // arguments. Commas are allowed because they stand inside the call's own parentheses.
  ORVEX_DISPATCH("Login", OrvexsdkEnterLoginView(), OrvexsdkEnterLoginView());
}

// Entering the game is reported to the back ends as a role login, and CreateNewRole below as a
// role registration. These role reports store no handler, so the caller gets no result from them.
void OrvexSDKImp::EnterGame(const OrvexGameRoleInfo& roleInfo) {
  ORVEX_DISPATCH("EnterGame", OrvexsdkRoleLoginWithGameRoleInfo(roleInfo), OrvexsdkRoleLoginWithGameRoleInfo(roleInfo));
}

void OrvexSDKImp::CreateNewRole(const OrvexGameRoleInfo& roleInfo) {
  ORVEX_DISPATCH("CreateNewRole", OrvexsdkRoleRegisterWithGameRoleInfo(roleInfo),
                 OrvexsdkRoleRegisterWithGameRoleInfo(roleInfo));
}

void OrvexSDKImp::RoleLevelUp(const OrvexGameRoleInfo& roleInfo) {
  ORVEX_DISPATCH("RoleLevelUp", OrvexsdkRoleLevelUpWithGameRoleInfo(roleInfo),
                 OrvexsdkRoleLevelUpWithGameRoleInfo(roleInfo));
}

void OrvexSDKImp::Logout(OrvexLogoutDelegateProxy::LogutDelegateProxy onLogoutDelegateProxy) {
  OrvexLogoutDelegateProxy::ONLogutDelegateProxy = std::move(onLogoutDelegateProxy);
  ORVEX_DISPATCH("Logout", OrvexsdkLogout(), OrvexsdkLogout());
}

// Only registers the handler and makes no platform call, so it also works before a back end
// exists. Its slot is separate from the one Logout fills, and neither call disturbs the other.
void OrvexSDKImp::SDKLoginInvalid(OrvexLogoutDelegateProxy::LoginInvalidDelegateProxy onLoginInvalidDelegateProxy) {
  OrvexLogoutDelegateProxy::ONLoginInvalidDelegateProxy = std::move(onLoginInvalidDelegateProxy);
}

void OrvexSDKImp::Pay(const OrvexPaymentParameters& paymentParametersData, const OrvexGameRoleInfo& roleInfo,
                      OrvexPayDelegateProxy::PayDelegateProxy onPayDelegateProxy) {
  OrvexPayDelegateProxy::ONPayDelegateProxy = std::move(onPayDelegateProxy);
  // The iOS call takes the payment data alone, so roleInfo is not used there. The Android call
  // takes roleInfo first, the reverse of this method's own parameter order.
  ORVEX_DISPATCH("Pay", OrvexsdkIapPurchaseWithData(paymentParametersData),
                 OrvexsdkIapPurchaseWithData(roleInfo, paymentParametersData));
}

void OrvexSDKImp::CpKickOffCallBackWithResult(const Text& result) {
  ORVEX_DISPATCH("CpKickOffCallBackWithResult", OrvexsdkCpKickOffCallBackWithResult(result),
                 OrvexsdkCpKickOffCallBackWithResult(result));
}

// Written out by hand because the dispatch macro cannot return a value. A missing back end and an
// unsupported platform both end at the empty text below, but only the missing back end logs an
// error.
Text OrvexSDKImp::GetProtocolResult() {
  if (onIOS()) {
    if (auto* p = ios("GetProtocolResult")) return p->OrvexsdkGetProtocolResult();
  } else if (onAndroid()) {
    if (auto* p = android("GetProtocolResult")) return p->OrvexsdkGetProtocolResult();
  }
  return std::string();
}

void OrvexSDKImp::SetAgreeProtocol() {
  ORVEX_DISPATCH("SetAgreeProtocol", OrvexsdkSetAgreeProtocol(), OrvexsdkSetAgreeProtocol());
}

void OrvexSDKImp::OpenBrowser(const Text& openID,
                              OrvexOpenBrowerDelegateProxy::OpenBrowerDelegateProxy openBrowerDelegateProxy) {
  OrvexOpenBrowerDelegateProxy::ONOpenBrowerDelegateProxy = std::move(openBrowerDelegateProxy);
  ORVEX_DISPATCH("OpenBrowser", OrvexsdkOpenBrowser(openID), OrvexsdkOpenBrowser(openID));
}

void OrvexSDKImp::ShowAccountCenter() {
  ORVEX_DISPATCH("ShowAccountCenter", OrvexsdkShowAccountCenter(), OrvexsdkShowAccountCenter());
}

void OrvexSDKImp::AccountCancellation(OrvexAccountDeleteProxy::AccountDeleteDelegateProxy accountDeleteDelegateProxy) {
  // This slot is named for deletion and belongs to a different class from the one
  // AccountUnCancellation fills, so both handlers can be held at once.
  OrvexAccountDeleteProxy::ONAccountDeleteProxy = std::move(accountDeleteDelegateProxy);
  ORVEX_DISPATCH("AccountCancellation", OrvexsdkAccountCancellation(), OrvexsdkAccountCancellation());
}

void OrvexSDKImp::AccountUnCancellation(
    OrvexAccountUnCancellationDelegateProxy::AccountUnCancellationDelegateProxy accountUnCancellationDelegateProxy) {
  OrvexAccountUnCancellationDelegateProxy::ONAccountUnCancellationDelegateProxy =
      std::move(accountUnCancellationDelegateProxy);
  ORVEX_DISPATCH("AccountUnCancellation", OrvexsdkAccountUnCancellation(), OrvexsdkAccountUnCancellation());
}

void OrvexSDKImp::SwitchAccount() { ORVEX_DISPATCH("SwitchAccount", OrvexsdkSwitchAccount(), OrvexsdkSwitchAccount()); }

void OrvexSDKImp::Share(const OrvexShareInfo& shareInfo, OrvexShareDelegateProxy::ShareDelegateProxy onShareDelegateProxy) {
  OrvexShareDelegateProxy::ONShareDelegateProxy = std::move(onShareDelegateProxy);
  ORVEX_DISPATCH("Share", OrvexsdkShare(shareInfo), OrvexsdkShare(shareInfo));
}

// The optional is handed on as it is, so a back end can still tell an absent map from an empty
// one.
void OrvexSDKImp::SendEvent(const Text& eventName, const std::optional<TextMap>& parameters) {
  ORVEX_DISPATCH("SendEvent", OrvexsdksendEvent(eventName, parameters), OrvexsdksendEvent(eventName, parameters));
}

void OrvexSDKImp::AdjustEvent(const Text& customEvent, const std::optional<TextMap>& parameters) {
  // The iOS side has no separate custom event: it goes out as an ordinary event.
  ORVEX_DISPATCH("AdjustEvent", OrvexsdksendEvent(customEvent, parameters), AdjustEvent(customEvent, parameters));
}

// The map is encoded here, whereas SendEvent leaves its map to the back end. As the encoding is
// part of the pasted iOS call, it does not run on Android.
void OrvexSDKImp::LogPurchase(const Text& orderId, double amount, const Text& currency,
                              const std::optional<TextMap>& paramter) {
  // The Android side takes no parameter map.
  ORVEX_DISPATCH("LogPurchase", LogPurchase(orderId, amount, currency, encodeOptionalMap(paramter)),
                 LogPurchase(orderId, amount, currency));
}

void OrvexSDKImp::SetDisableEvent(const MarketSwitches& bundle) {
  // Away from Android this returns before any work and without a log line.
  if (!onAndroid() || onIOS()) return;
  TextMap names;
  for (const auto& [event, disabled] : bundle) {
    const std::string* name = marketBundleMap.find(event);
    // For example, MARKET_PAY_FAILED with true becomes "MARKET_PAY_FAILED" -> "true", while an
    // event value of 42, which has no name in the map, becomes "42" -> "false" when its switch is
    // false.
    names.set(name ? *name : std::to_string(static_cast<std::int32_t>(event)), disabled ? "true" : "false");
  }
  if (auto* p = android("SetDisableEvent")) p->SetDisableEvent(encodeCompactMap(names));
}

// Gives 0 both off Android and when the Android back end is missing, so a caller cannot tell these
// apart from a 0 the back end itself returned.
std::int32_t OrvexSDKImp::GetCii() {
  if (onIOS() || !onAndroid()) return 0;
  auto* p = android("GetCii");
  return p ? p->GetCii() : 0;
}

#undef ORVEX_DISPATCH

// ---- OrvexSDK ----

OrvexSDKImp* OrvexSDK::imp(const char* operation) {
  // Instance() may create the implementation here on first use, but that does not make its back
  // end, which is left to EngineSuportListener.
  OrvexSDKImp* implementation = OrvexSDKImp::Instance();
  if (!implementation)
    engine::ConsoleLog::warning(std::string("OrvexSDK ") + operation + ": no implementation object, nothing done.");
  return implementation;
}

// One token supplies both the name in the warning and the member to call, so facade and
// implementation methods must be named alike: ORVEX_FORWARD(EnterGame, roleInfo) becomes
// i->EnterGame(roleInfo). The arguments are evaluated only if there is an implementation; without
// one, a handler is never moved on and its slot keeps the old value.
#define ORVEX_FORWARD(operation, ...)     \
  do {                                    \
    if (auto* i = imp(#operation)) i->operation(__VA_ARGS__); \
  } while (false)

void OrvexSDK::SetDebug(bool isDebug) { ORVEX_FORWARD(SetDebug, isDebug); }
void OrvexSDK::InitWithOrvexSDK(const OrvexProject& project,
                                OrvexInitDelegateProxy::InitDelegateProxy onInitDelegateProxy) {
  ORVEX_FORWARD(InitWithOrvexSDK, project, std::move(onInitDelegateProxy));
}
void OrvexSDK::SdkProtocolAgree(OrvexInitDelegateProxy::ProtocolAgree onProtocolAgree) {
  ORVEX_FORWARD(SdkProtocolAgree, std::move(onProtocolAgree));
}
void OrvexSDK::Login(OrvexLoginDelegateProxy::LoginDelegateProxy onLoginDelegateProxy,
                     OrvexSwitchAccDelegateProxy::SwitchAccDelegateProxy onSwitchAccDelegateProxy) {
  // Handlers are taken by value and moved at each layer, so they reach their slots without being
  // copied on the way.
  ORVEX_FORWARD(Login, std::move(onLoginDelegateProxy), std::move(onSwitchAccDelegateProxy));
}
void OrvexSDK::EnterGame(const OrvexGameRoleInfo& roleInfo) { ORVEX_FORWARD(EnterGame, roleInfo); }
void OrvexSDK::CreateNewRole(const OrvexGameRoleInfo& roleInfo) { ORVEX_FORWARD(CreateNewRole, roleInfo); }
void OrvexSDK::RoleLevelUp(const OrvexGameRoleInfo& roleInfo) { ORVEX_FORWARD(RoleLevelUp, roleInfo); }
void OrvexSDK::Logout(OrvexLogoutDelegateProxy::LogutDelegateProxy onLogoutDelegateProxy) {
  ORVEX_FORWARD(Logout, std::move(onLogoutDelegateProxy));
}
void OrvexSDK::SDKLoginInvalid(OrvexLogoutDelegateProxy::LoginInvalidDelegateProxy onLoginInvalidDelegateProxy) {
  ORVEX_FORWARD(SDKLoginInvalid, std::move(onLoginInvalidDelegateProxy));
}
void OrvexSDK::Pay(const OrvexPaymentParameters& paymentParametersData, const OrvexGameRoleInfo& roleInfo,
                   OrvexPayDelegateProxy::PayDelegateProxy onPayDelegateProxy) {
  ORVEX_FORWARD(Pay, paymentParametersData, roleInfo, std::move(onPayDelegateProxy));
}
void OrvexSDK::CpKickOffCallBackWithResult(const Text& result) { ORVEX_FORWARD(CpKickOffCallBackWithResult, result); }
Text OrvexSDK::GetProtocolResult() {
  // Operations that return something call imp directly, because the macro expands to a statement
  // and has no value to give back.
  auto* i = imp("GetProtocolResult");
  return i ? i->GetProtocolResult() : Text(std::string());
}
void OrvexSDK::SetAgreeProtocol() { ORVEX_FORWARD(SetAgreeProtocol); }
void OrvexSDK::OpenBrowser(const Text& openID,
                           OrvexOpenBrowerDelegateProxy::OpenBrowerDelegateProxy openBrowerDelegateProxy) {
  ORVEX_FORWARD(OpenBrowser, openID, std::move(openBrowerDelegateProxy));
}
void OrvexSDK::ShowAccountCenter() { ORVEX_FORWARD(ShowAccountCenter); }
void OrvexSDK::AccountCancellation(OrvexAccountDeleteProxy::AccountDeleteDelegateProxy accountDeleteDelegateProxy) {
  ORVEX_FORWARD(AccountCancellation, std::move(accountDeleteDelegateProxy));
}
void OrvexSDK::AccountUnCancellation(
    OrvexAccountUnCancellationDelegateProxy::AccountUnCancellationDelegateProxy accountUnCancellationDelegateProxy) {
  ORVEX_FORWARD(AccountUnCancellation, std::move(accountUnCancellationDelegateProxy));
}
void OrvexSDK::SwitchAccount() { ORVEX_FORWARD(SwitchAccount); }
void OrvexSDK::Share(const OrvexShareInfo& shareInfo, OrvexShareDelegateProxy::ShareDelegateProxy onShareDelegateProxy) {
  ORVEX_FORWARD(Share, shareInfo, std::move(onShareDelegateProxy));
}
void OrvexSDK::SendEvent(const Text& eventName, const std::optional<TextMap>& parameters) {
  ORVEX_FORWARD(SendEvent, eventName, parameters);
}
void OrvexSDK::AdjustEvent(const Text& customEvent, const std::optional<TextMap>& parameters) {
  ORVEX_FORWARD(AdjustEvent, customEvent, parameters);
}
void OrvexSDK::LogPurchase(const Text& orderId, double amount, const Text& currency,
                           const std::optional<TextMap>& paramter) {
  ORVEX_FORWARD(LogPurchase, orderId, amount, currency, paramter);
}
void OrvexSDK::SetDisableEvent(const MarketSwitches& bundle) { ORVEX_FORWARD(SetDisableEvent, bundle); }
std::int32_t OrvexSDK::GetCii() {
  auto* i = imp("GetCii");
  return i ? i->GetCii() : 0;
}
// Null means either no implementation or no iOS back end, and only the first case is logged, so
// callers must test the pointer. AndroidExtra follows the same rule.
OrvexiOSPlatform* OrvexSDK::iOSExtra() {
  auto* i = imp("iOSExtra");
  return i ? i->iOSExtra() : nullptr;
}
OrvexAndroidPlatform* OrvexSDK::AndroidExtra() {
  auto* i = imp("AndroidExtra");
  return i ? i->AndroidExtra() : nullptr;
}

#undef ORVEX_FORWARD

// ---- Loader ----

void OrvexSDKLoader::EngineSuportListenerLoader() {
  // Instance() gives none outside play mode, and the hook then does nothing, without the warning
  // that imp would write.
  if (OrvexSDKImp* implementation = OrvexSDKImp::Instance()) implementation->EngineSuportListener();
}

namespace {
// Initialising this constant is what registers the hook; its value is never read. Without it
// nothing in this code would make the back ends at start.
[[maybe_unused]] const bool kLoaderRegistered = engine::addLoadHook(&OrvexSDKLoader::EngineSuportListenerLoader);
}  // namespace

}  // namespace harbor::sdk
