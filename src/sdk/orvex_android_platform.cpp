#include "sdk/orvex_android_platform.h"

#include <vector>

#include "platform/engine/console_log.h"
#include "platform/engine/message_table.h"
#include "sdk/orvex_encoding.h"

namespace harbor::sdk {
namespace {

using native::JavaArg;
using R = OrvexSDKResult;
using AdR = OrvexSDKAdResult;

std::vector<JavaArg> roleList(const OrvexGameRoleInfo& r) {
  return {r.serverId,        r.serverName,      r.roleId,       r.roleName,   r.level,
          r.vipLevel,        r.partyName,       r.roleCreateTime, r.balanceLevelOne, r.balanceLevelTwo,
          r.sumPay,          r.partyId,         r.roleGender,   r.rolePower,  r.partyRoleId,
          r.partyRoleName,   r.professionId,    r.profession,   r.friendList};
}

void traceRole(const OrvexGameRoleInfo& r) {
  traceRoleServer(r);
  traceField("level", r.level);
  traceField("vipLevel", r.vipLevel);
  traceField("gold1", r.gold1);
  traceField("gold2", r.gold2);
  traceField("sumPay", r.sumPay);
}

UserInfoPtr androidUser(const engine::JsonNode& o) {
  auto user = std::make_shared<OrvexUserInfo>();
  user->plat = memberText(o, "plat");
  user->channelToken = memberText(o, "channelToken");
  user->extendParams = memberText(o, "extendParams");
  user->isFristLogin = memberText(o, "isFristLogin");
  user->serverMessage = memberText(o, "serverMessage");
  user->accessToken = memberText(o, "accessToken");
  user->sdkUserId = memberText(o, "sdkUserId");
  user->userName = memberText(o, "userName");
  return user;
}

}  // namespace

void OrvexAndroidPlatform::OnInitAndroidClzz() {
  try {
    native::AndroidJavaClass player(native::AndroidJavaClass::kPlayerClass);
    _activityHandle = player.GetStaticObject("currentActivity");
  } catch (const native::AndroidBridgeError& e) {
    _activityHandle.reset();
    engine::ConsoleLog::error(std::string("OrvexAndroidPlatform: no current activity: ") + e.what());
  }
}

const native::AndroidJavaObject& OrvexAndroidPlatform::activity() const {
  if (!_activityHandle) throw native::AndroidBridgeError("OrvexAndroidPlatform: no current activity");
  return *_activityHandle;
}

void OrvexAndroidPlatform::OrvexsdkInit(const Text& productId, const Text& productKey) {
  activity().CallVoid("requestOrvexSdkInit", {productId, productKey});
}
void OrvexAndroidPlatform::OrvexsdkAgreeProtocol(const Text& s) { activity().CallVoid("requestOrvexSdkSetListener", {s}); }
void OrvexAndroidPlatform::OrvexsdkEnterLoginView() { activity().CallVoid("requestOrvexSdkEnterLoginView", {}); }
void OrvexAndroidPlatform::OrvexsdkSwitchAccount() { activity().CallVoid("requestOrvexSdkSwitchAccount", {}); }
void OrvexAndroidPlatform::OrvexsdkLogout() { activity().CallVoid("requestOrvexSdkLogout", {}); }

void OrvexAndroidPlatform::roleReport(const char* traceName, const char* method, const OrvexGameRoleInfo& roleInfo) {
  if (isDebug) {
    traceHeader(traceName);
    traceRole(roleInfo);
  }
  activity().CallVoid(method, roleList(roleInfo));
}

void OrvexAndroidPlatform::OrvexsdkRoleRegisterWithGameRoleInfo(const OrvexGameRoleInfo& roleInfo) {
  roleReport("OrvexSDKRoleRegisterWithGameRoleInfo", "requestOrvexSdkCreateRole", roleInfo);
}
void OrvexAndroidPlatform::OrvexsdkRoleLoginWithGameRoleInfo(const OrvexGameRoleInfo& roleInfo) {
  roleReport("OrvexSDKRoleLoginWithGameRoleInfo", "requestOrvexSdkEnterGame", roleInfo);
}
void OrvexAndroidPlatform::OrvexsdkRoleLevelUpWithGameRoleInfo(const OrvexGameRoleInfo& roleInfo) {
  roleReport("OrvexSDKRoleLevelUpWithGameRoleInfo", "requestOrvexSdkLevelUp", roleInfo);
}

void OrvexAndroidPlatform::OrvexsdkIapPurchaseWithData(const OrvexGameRoleInfo& roleInfo,
                                                       const OrvexPaymentParameters& p) {
  if (isDebug) {
    traceHeader("OrvexSDKIapPurchaseWithData");
    traceRoleServer(roleInfo);
    tracePayment(p);
  }
  std::vector<JavaArg> args{p.goodsId, p.extraParams, p.cpOrder, p.callbackUrl};
  for (JavaArg& a : roleList(roleInfo)) args.push_back(std::move(a));
  activity().CallVoid("requestOrvexSdkPay", args);
}

void OrvexAndroidPlatform::OrvexsdkCpKickOffCallBackWithResult(const Text& result) {
  if (isDebug) {
    traceHeader("OrvexSDKCpKickOffCallBackWithResult");
    traceField("exit", result);
  }
  activity().CallVoid("requestOrvexSdkNotifyKickResult", {result});
}

void OrvexAndroidPlatform::OrvexsdkShare(const OrvexShareInfo& s) {
  if (isDebug) {
    traceHeader("OrvexSDKShare");
    traceShare(s, sharePlatformName(s.shareTo));
  }
  activity().CallVoid("requestShare", {s.hasUi, s.title, s.content, s.imgPath, s.imgUrl, s.url,
                                       static_cast<std::int32_t>(s.shareTo), s.extenal});
}

Text OrvexAndroidPlatform::OrvexsdkGetProtocolResult() {
  Text result = activity().CallString("requestOrvexSdkGetProtocolResult", {});
  if (isDebug) {
    traceHeader("OrvexSDKGetProtocolResult");
    traceField("result", result);
  }
  return result;
}

void OrvexAndroidPlatform::OrvexsdkSetAgreeProtocol() { activity().CallVoid("requestOrvexSdkSetAgreeProtocol", {}); }

void OrvexAndroidPlatform::OrvexsdksendEvent(const Text& eventName, const std::optional<TextMap>& parameters) {
  activity().CallVoid("requestOrvexSdksendEvent", {eventName, Text(encodeOptionalMap(parameters))});
}

void OrvexAndroidPlatform::AdjustEvent(const Text& customEvent, const std::optional<TextMap>& parameters) {
  activity().CallVoid("requestOrvexSdksendAdjustEvent", {customEvent, Text(encodeOptionalMap(parameters))});
}

void OrvexAndroidPlatform::LogPurchase(const Text& orderId, double amount, const Text& currency) {
  activity().CallVoid("requestOrvexSdkLogPurchase", {orderId, amount, currency});
}

void OrvexAndroidPlatform::SetDisableEvent(const Text& jsonStr) {
  activity().CallVoid("requestOrvexSdksetDisableEvent", {jsonStr});
}
void OrvexAndroidPlatform::OrvexsdkOpenBrowser(const Text& openID) {
  activity().CallVoid("requestOrvexSdkOpenBrowser", {openID});
}
void OrvexAndroidPlatform::OrvexsdkShowAccountCenter() { activity().CallVoid("requestOrvexSdkShowAccountCenter", {}); }
void OrvexAndroidPlatform::OrvexsdkAccountCancellation() {
  activity().CallVoid("requestOrvexSdkAccountCancellation", {});
}
void OrvexAndroidPlatform::OrvexsdkAccountUnCancellation() {
  activity().CallVoid("requestOrvexSdkAccountUnCancellation", {});
}
void OrvexAndroidPlatform::OrvexsdkUploadIssue() { activity().CallVoid("requestOrvexSdkUploadIssue", {}); }
void OrvexAndroidPlatform::requestOrvexSdkExit() { activity().CallVoid("requestOrvexSdkExit", {}); }

void OrvexAndroidPlatform::Exit(OrvexExitDelegateProxy::ExitDelegateProxy onExitDelegateProxy) {
  OrvexExitDelegateProxy::ONExitDelegateProxy = std::move(onExitDelegateProxy);
  activity().CallVoid("requestOrvexSdkExit", {});
}

void OrvexAndroidPlatform::AddExitListener(OrvexExitDelegateProxy::ExitDelegateProxy onExitDelegateProxy) {
  OrvexExitDelegateProxy::ONExitDelegateProxy = std::move(onExitDelegateProxy);
}

void OrvexAndroidPlatform::RemoveExitListener(const OrvexExitDelegateProxy::ExitDelegateProxy&) {
  OrvexExitDelegateProxy::ONExitDelegateProxy = {};
}

std::int32_t OrvexAndroidPlatform::GetChannelId() { return activity().CallInt("requestOrvexSdkGetChannelId", {}); }
Text OrvexAndroidPlatform::GetChannelName() { return activity().CallString("requestOrvexSdkGetChannelName", {}); }
Text OrvexAndroidPlatform::GetChannelSdkVersionName() {
  return activity().CallString("requestOrvexSdkGetChannelSdkVersionName", {});
}
bool OrvexAndroidPlatform::IsChannelHasExitDialog() {
  return activity().CallBool("requestOrvexSdkisChannelHasExitDialog", {});
}
Text OrvexAndroidPlatform::GetProjectId() { return activity().CallString("requestOrvexSdkGetProjectId", {}); }
Text OrvexAndroidPlatform::GetCustomParams(const Text& key) {
  return activity().CallString("requestOrvexSdkGetCustomParams", {key});
}
bool OrvexAndroidPlatform::CallExtendApi(std::int32_t extendType) {
  return activity().CallBool("requestOrvexSdkcallExtendApi", {extendType});
}

void OrvexAndroidPlatform::GetOAID(OrvexGetOAIDDelegateProxy::GetOAIDDelegateProxy onGetOaidDelegateProxy) {
  OrvexGetOAIDDelegateProxy::ONGetOAIDDelegateProxy = std::move(onGetOaidDelegateProxy);
  activity().CallVoid("requestOrvexSdkGetOAID", {});
}

void OrvexAndroidPlatform::ShowAdBanner(const Text& bannerID,
                                        OrvexAdPlayDelegateProxy::AdPlayDelegateProxy onAdPlayDelegateProxy) {
  OrvexAdPlayDelegateProxy::ONAdPlayDelegateProxy = std::move(onAdPlayDelegateProxy);
  activity().CallVoid("requestShowAdBanner", {bannerID});
}
void OrvexAndroidPlatform::ShowAdInterstialBanner(const Text& interstialBannerID,
                                                  OrvexAdPlayDelegateProxy::AdPlayDelegateProxy onAdPlayDelegateProxy) {
  OrvexAdPlayDelegateProxy::ONAdPlayDelegateProxy = std::move(onAdPlayDelegateProxy);
  activity().CallVoid("requestShowAdInterstialBanner", {interstialBannerID});
}
void OrvexAndroidPlatform::ShowAdVideo(const Text& videoID,
                                       OrvexAdPlayDelegateProxy::AdPlayDelegateProxy onAdPlayDelegateProxy) {
  OrvexAdPlayDelegateProxy::ONAdPlayDelegateProxy = std::move(onAdPlayDelegateProxy);
  activity().CallVoid("requestShowAdVideo", {videoID});
}
void OrvexAndroidPlatform::HideAdBanner() { activity().CallVoid("requestHideAdBanner", {}); }
std::int32_t OrvexAndroidPlatform::GetCii() { return activity().CallInt("GetCii", {}); }

// ---- Inbound ----

void OrvexAndroidPlatform::onInitSuccess(const std::string&) {
  callSlot(OrvexInitDelegateProxy::ONInitDelegateProxy, R::OrvexSDKResultSuccess, Text("初始化成功"));
}
void OrvexAndroidPlatform::onInitFaliure(const std::string& msg) {
  callWithMsg("onInitFaliure", msg, OrvexInitDelegateProxy::ONInitDelegateProxy, R::OrvexSDKResultFailed);
}
void OrvexAndroidPlatform::onLoginSuccess(const std::string& msg) {
  withMessageObject("onLoginSuccess", msg, [](const engine::JsonNode& o) {
    callSlot(OrvexLoginDelegateProxy::ONLoginDelegateProxy, R::OrvexSDKResultSuccess, androidUser(o), Text("登陆成功"));
  });
}
void OrvexAndroidPlatform::onLoginCancel(const std::string&) {
  callSlot(OrvexLoginDelegateProxy::ONLoginDelegateProxy, R::OrvexSDKResultCancel, nullptr, Text("取消登陆"));
}
void OrvexAndroidPlatform::onLoginFailed(const std::string& msg) {
  callWithMsg("onLoginFailed", msg, OrvexLoginDelegateProxy::ONLoginDelegateProxy, R::OrvexSDKResultFailed, nullptr);
}
void OrvexAndroidPlatform::onLogonInvalid(const std::string& msg) {
  callWithMsg("onLogonInvalid", msg, OrvexLogoutDelegateProxy::ONLoginInvalidDelegateProxy,
            OrvexSDKLoginInvalidResult::OrvexSDKLoginInvalidKick);
}
void OrvexAndroidPlatform::onSwitchAccountSuccess(const std::string& msg) {
  // The content carries the account's tokens: only the method is logged.
  engine::ConsoleLog::info("onSwitchAccountSuccess:");
  withMessageObject("onSwitchAccountSuccess", msg, [](const engine::JsonNode& o) {
    callSlot(OrvexSwitchAccDelegateProxy::ONSwitchAccDelegateProxy, R::OrvexSDKResultSuccess, androidUser(o), Text());
  });
}
void OrvexAndroidPlatform::onSwtichAccountFaliure(const std::string& msg) {
  callWithMsg("onSwtichAccountFaliure", msg, OrvexSwitchAccDelegateProxy::ONSwitchAccDelegateProxy,
              R::OrvexSDKResultFailed, nullptr);
}
void OrvexAndroidPlatform::onSwitchAccountCancel(const std::string&) {
  callSlot(OrvexSwitchAccDelegateProxy::ONSwitchAccDelegateProxy, R::OrvexSDKResultCancel, nullptr,
           Text("取消切换账号"));
}
void OrvexAndroidPlatform::onLogoutSuccess(const std::string&) {
  callSlot(OrvexLogoutDelegateProxy::ONLogutDelegateProxy, R::OrvexSDKResultSuccess, Text());
}
void OrvexAndroidPlatform::onLogoutFailure(const std::string& msg) {
  callWithMsg("onLogoutFailure", msg, OrvexLogoutDelegateProxy::ONLogutDelegateProxy, R::OrvexSDKResultFailed);
}
void OrvexAndroidPlatform::onExitSuccess(const std::string& msg) {
  callWithMsg("onExitSuccess", msg, OrvexExitDelegateProxy::ONExitDelegateProxy, R::OrvexSDKResultSuccess);
}
void OrvexAndroidPlatform::onExitFailure(const std::string& msg) {
  callWithMsg("onExitFailure", msg, OrvexExitDelegateProxy::ONExitDelegateProxy, R::OrvexSDKResultFailed);
}
void OrvexAndroidPlatform::onPaySuccess(const std::string& msg) {
  withMessageObject("onPaySuccess", msg, [](const engine::JsonNode& o) {
    auto order = std::make_shared<OrvexPaymentOrder>();
    order->plat = "android";
    order->sdkOrderId = memberText(o, "sdkOrderId");
    order->cpOrderId = memberText(o, "cpOrderId");
    order->extraParams = memberText(o, "extraParams");
    callSlot(OrvexPayDelegateProxy::ONPayDelegateProxy, R::OrvexSDKResultSuccess, order, Text());
  });
}
void OrvexAndroidPlatform::onPayFailed(const std::string& msg) {
  callWithMsg("onPayFailed", msg, OrvexPayDelegateProxy::ONPayDelegateProxy, R::OrvexSDKResultFailed, nullptr);
}
void OrvexAndroidPlatform::onPayCancel(const std::string& msg) {
  callWithMsg("onPayCancel", msg, OrvexPayDelegateProxy::ONPayDelegateProxy, R::OrvexSDKResultCancel, nullptr);
}
void OrvexAndroidPlatform::onShareSuccessdAction(const std::string& msg) {
  withMessageObject("onShareSuccessdAction", msg, [](const engine::JsonNode& o) {
    callSlot(OrvexShareDelegateProxy::ONShareDelegateProxy, R::OrvexSDKResultSuccess, Text(memberText(o, "shareType")),
             Text("分享成功"));
  });
}
void OrvexAndroidPlatform::onShareFailedAction(const std::string& msg) {
  withMessageObject("onShareFailedAction", msg, [](const engine::JsonNode& o) {
    callSlot(OrvexShareDelegateProxy::ONShareDelegateProxy, R::OrvexSDKResultFailed, Text(memberText(o, "shareType")),
             Text(memberText(o, "msg")));
  });
}
void OrvexAndroidPlatform::onShareCancelAction(const std::string& msg) {
  withMessageObject("onShareCancelAction", msg, [](const engine::JsonNode& o) {
    callSlot(OrvexShareDelegateProxy::ONShareDelegateProxy, R::OrvexSDKResultCancel, Text(memberText(o, "shareType")),
             Text("分享取消"));
  });
}
void OrvexAndroidPlatform::onClickProtocol(const std::string& msg) {
  withMessageObject("onClickProtocol", msg, [](const engine::JsonNode&) { callSlot(OrvexInitDelegateProxy::ONProtocolAgree); });
}
void OrvexAndroidPlatform::onAdClickedAction(const std::string& msg) {
  withMessageObject("onAdClickedAction", msg, [](const engine::JsonNode&) {
    callSlot(OrvexAdPlayDelegateProxy::ONAdPlayDelegateProxy, AdR::OrvexSDKAdResultClicked, Text("视频点击回调"));
  });
}
void OrvexAndroidPlatform::onAdClosedAction(const std::string& msg) {
  withMessageObject("onAdClosedAction", msg, [](const engine::JsonNode&) {
    callSlot(OrvexAdPlayDelegateProxy::ONAdPlayDelegateProxy, AdR::OrvexSDKAdResultClosed, Text("视频关闭回调"));
  });
}
void OrvexAndroidPlatform::onAdPlayCompleteAction(const std::string& msg) {
  withMessageObject("onAdPlayCompleteAction", msg, [](const engine::JsonNode&) {
    callSlot(OrvexAdPlayDelegateProxy::ONAdPlayDelegateProxy, AdR::OrvexSDKAdResultPlayComplete,
             Text("视频播放完成回调"));
  });
}
void OrvexAndroidPlatform::onAdPlayFailedAction(const std::string& msg) {
  callWithMsg("onAdPlayFailedAction", msg, OrvexAdPlayDelegateProxy::ONAdPlayDelegateProxy,
            AdR::OrvexSDKAdResultPlayFailed);
}
void OrvexAndroidPlatform::onGetOAIDResultAction(const std::string& msg) {
  withMessageObject("onGetOAIDResultAction", msg, [](const engine::JsonNode& o) {
    callSlot(OrvexGetOAIDDelegateProxy::ONGetOAIDDelegateProxy, Text(memberText(o, "oaid")));
  });
}
void OrvexAndroidPlatform::onOpenBrowserSucccess(const std::string& msg) {
  callWithMsg("onOpenBrowserSucccess", msg, OrvexOpenBrowerDelegateProxy::ONOpenBrowerDelegateProxy,
            R::OrvexSDKResultSuccess);
}
void OrvexAndroidPlatform::onOpenBrowserFailed(const std::string& msg) {
  callWithMsg("onOpenBrowserFailed", msg, OrvexOpenBrowerDelegateProxy::ONOpenBrowerDelegateProxy,
            R::OrvexSDKResultFailed);
}
void OrvexAndroidPlatform::onAccountUnCancellationSuccess(const std::string& msg) {
  callWithMsg("onAccountUnCancellationSuccess", msg,
            OrvexAccountUnCancellationDelegateProxy::ONAccountUnCancellationDelegateProxy, R::OrvexSDKResultSuccess);
}
void OrvexAndroidPlatform::onAccountUnCancellationFail(const std::string& msg) {
  callWithMsg("onAccountUnCancellationFail", msg,
            OrvexAccountUnCancellationDelegateProxy::ONAccountUnCancellationDelegateProxy, R::OrvexSDKResultFailed);
}
void OrvexAndroidPlatform::onAccountDeleteationSuccess(const std::string& msg) {
  callSlot(OrvexAccountDeleteProxy::ONAccountDeleteProxy, R::OrvexSDKResultSuccess, Text(msg));
}
void OrvexAndroidPlatform::onAccountDeleteationCancel(const std::string& msg) {
  callSlot(OrvexAccountDeleteProxy::ONAccountDeleteProxy, R::OrvexSDKResultCancel, Text(msg));
}

bool OrvexAndroidPlatform::receiveMessage(const std::string& method, const std::string& value) {
  using P = OrvexAndroidPlatform;
  static const engine::MessageTable<P> table = {
      {"onInitSuccess", &P::onInitSuccess},
      {"onInitFaliure", &P::onInitFaliure},
      {"onLoginSuccess", &P::onLoginSuccess},
      {"onLoginCancel", &P::onLoginCancel},
      {"onLoginFailed", &P::onLoginFailed},
      {"onLogonInvalid", &P::onLogonInvalid},
      {"onSwitchAccountSuccess", &P::onSwitchAccountSuccess},
      {"onSwtichAccountFaliure", &P::onSwtichAccountFaliure},
      {"onSwitchAccountCancel", &P::onSwitchAccountCancel},
      {"onLogoutSuccess", &P::onLogoutSuccess},
      {"onLogoutFailure", &P::onLogoutFailure},
      {"onExitSuccess", &P::onExitSuccess},
      {"onExitFailure", &P::onExitFailure},
      {"onPaySuccess", &P::onPaySuccess},
      {"onPayFailed", &P::onPayFailed},
      {"onPayCancel", &P::onPayCancel},
      {"onShareSuccessdAction", &P::onShareSuccessdAction},
      {"onShareFailedAction", &P::onShareFailedAction},
      {"onShareCancelAction", &P::onShareCancelAction},
      {"onClickProtocol", &P::onClickProtocol},
      {"onAdClickedAction", &P::onAdClickedAction},
      {"onAdClosedAction", &P::onAdClosedAction},
      {"onAdPlayCompleteAction", &P::onAdPlayCompleteAction},
      {"onAdPlayFailedAction", &P::onAdPlayFailedAction},
      {"onGetOAIDResultAction", &P::onGetOAIDResultAction},
      {"onOpenBrowserSucccess", &P::onOpenBrowserSucccess},
      {"onOpenBrowserFailed", &P::onOpenBrowserFailed},
      {"onAccountUnCancellationSuccess", &P::onAccountUnCancellationSuccess},
      {"onAccountUnCancellationFail", &P::onAccountUnCancellationFail},
      {"onAccountDeleteationSuccess", &P::onAccountDeleteationSuccess},
      {"onAccountDeleteationCancel", &P::onAccountDeleteationCancel},
  };
  return engine::receiveFrom(table, *this, method, value);
}

}  // namespace harbor::sdk
