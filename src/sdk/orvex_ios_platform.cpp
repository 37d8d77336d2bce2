#include "sdk/orvex_ios_platform.h"

#include "platform/engine/console_log.h"
#include "platform/engine/message_table.h"
#include "sdk/orvex_encoding.h"

namespace harbor::sdk {
namespace {

using R = OrvexSDKResult;

}  // namespace

std::string OrvexiOSPlatform::shareTargetCode(SharePlatform platform) {
  switch (platform) {
    case SharePlatform::QQ: return "1";
    case SharePlatform::QQ_ZONE: return "2";
    case SharePlatform::WECHAT: return "3";
    case SharePlatform::WECHAT_MENTS: return "4";
    case SharePlatform::SINA: return "5";
    default: return "6";
  }
}

void OrvexiOSPlatform::OrvexsdkInit(const Text&, const Text&) {}
void OrvexiOSPlatform::OrvexsdkOpenBrowser(const Text&) {}
void OrvexiOSPlatform::OrvexsdksendEvent(const Text&, const std::optional<TextMap>&) {}
void OrvexiOSPlatform::LogPurchase(const Text&, double, const Text&, const Text&) {}

void OrvexiOSPlatform::OrvexsdkIapPurchaseWithData(const OrvexPaymentParameters& p) {
  if (!isDebug) return;
  traceHeader("OrvexSDKIapPurchaseWithData");
  tracePayment(p);
}

void OrvexiOSPlatform::traceRole(const char* header, const OrvexGameRoleInfo& r) const {
  if (!isDebug) return;
  traceHeader(header);
  traceField("channelUserId", r.channelUserId);
  traceField("gameUserId", r.gameUserId);
  traceRoleServer(r);
  traceField("roleAvatar", r.roleAvatar);
  traceField("level", r.level);
  traceField("vipLevel", r.vipLevel);
  traceField("gold1", r.gold1);
  traceField("gold2", r.gold2);
  traceField("sumPay", r.sumPay);
}

void OrvexiOSPlatform::OrvexsdkRoleLoginWithGameRoleInfo(const OrvexGameRoleInfo& roleInfo) {
  traceRole("OrvexSDKRoleLoginWithGameRoleInfo", roleInfo);
}
void OrvexiOSPlatform::OrvexsdkRoleRegisterWithGameRoleInfo(const OrvexGameRoleInfo& roleInfo) {
  traceRole("OrvexSDKRoleRegisterWithGameRoleInfo", roleInfo);
}
void OrvexiOSPlatform::OrvexsdkRoleLevelUpWithGameRoleInfo(const OrvexGameRoleInfo& roleInfo) {
  traceRole("OrvexSDKRoleLevelUpWithGameRoleInfo", roleInfo);
}

void OrvexiOSPlatform::OrvexsdkShare(const OrvexShareInfo& s) {
  if (!isDebug) return;
  traceHeader("OrvexSDKShare");
  traceShare(s, shareTargetCode(s.shareTo));
}

void OrvexiOSPlatform::OrvexsdkCpKickOffCallBackWithResult(const Text& result) {
  if (!isDebug) return;
  traceHeader("OrvexSDKCpKickOffCallBackWithResult");
  traceField("exit", result);
}

Text OrvexiOSPlatform::query(const char* header, const char* label) const {
  if (isDebug) {
    traceHeader(header);
    traceField(label, std::string());
  }
  return std::string();
}

Text OrvexiOSPlatform::OrvexsdkGetProtocolResult() { return query("OrvexSDKGetProtocolResult", "result"); }
Text OrvexiOSPlatform::GetUserName() { return query("OrvexSDKGetUserName", "userName"); }
Text OrvexiOSPlatform::GetUserId() { return query("OrvexSDKGetUserId", "userId"); }
Text OrvexiOSPlatform::GetSdkId() { return query("OrvexSDKGetSdkId", "getSdkId"); }
Text OrvexiOSPlatform::GetDeviceNum() { return query("OrvexSDKGetDeviceNum", "deviceNum"); }

void OrvexiOSPlatform::LogoutAndSowLoginView() {
  if (isDebug) traceHeader("LogoutAndSowLoginView");
}
void OrvexiOSPlatform::ShowUserCenter() {
  if (isDebug) traceHeader("ShowUserCenter");
}
void OrvexiOSPlatform::PostSplashScreenEndSuccess() {
  if (isDebug) traceHeader("PostSplashScreenEndSuccess");
}

// ---- Inbound ----

void OrvexiOSPlatform::onInitSuccess(const std::string&) {
  traceHeader("onInitSuccess");
  callSlot(OrvexInitDelegateProxy::ONInitDelegateProxy, R::OrvexSDKResultSuccess, Text("初始化成功"));
}
void OrvexiOSPlatform::onClickProtocol(const std::string& msg) {
  withMessageObject("onClickProtocol", msg, [](const engine::JsonNode&) { callSlot(OrvexInitDelegateProxy::ONProtocolAgree); });
}
void OrvexiOSPlatform::onLoginSuccess(const std::string& msg) {
  withMessageObject("onLoginSuccess", msg, [](const engine::JsonNode& o) {
    auto user = std::make_shared<OrvexUserInfo>();
    user->plat = "ios";
    user->accessCode = memberText(o, "accessCode");
    user->accessToken = memberText(o, "accessToken");
    user->sdkUserId = memberText(o, "sdkuserid");
    user->userName = memberText(o, "username");
    callSlot(OrvexLoginDelegateProxy::ONLoginDelegateProxy, R::OrvexSDKResultSuccess, user, Text("登陆成功"));
  });
}
void OrvexiOSPlatform::onLoginFailed(const std::string& msg) {
  withMessageObject("onLoginFailed", msg, [](const engine::JsonNode& o) {
    callSlot(OrvexLoginDelegateProxy::ONLoginDelegateProxy, R::OrvexSDKResultFailed, nullptr, Text(memberText(o, "msg")));
  });
}
void OrvexiOSPlatform::onReLoginFromInvalid(const std::string& msg) {
  callWithMsg("onReLoginFromInvalid", msg, OrvexLogoutDelegateProxy::ONLoginInvalidDelegateProxy,
            OrvexSDKLoginInvalidResult::OrvexSDKLoginInvalidServer);
}
void OrvexiOSPlatform::onLogonInvalid(const std::string& msg) {
  callWithMsg("onLogonInvalid", msg, OrvexLogoutDelegateProxy::ONLoginInvalidDelegateProxy,
            OrvexSDKLoginInvalidResult::OrvexSDKLoginInvalidKick);
}
void OrvexiOSPlatform::onSwitchAccountSuccess(const std::string&) {
  auto user = std::make_shared<OrvexUserInfo>();
  user->plat = "ios";
  callSlot(OrvexSwitchAccDelegateProxy::ONSwitchAccDelegateProxy, R::OrvexSDKResultSuccess, user, Text());
}
void OrvexiOSPlatform::onLogoutSuccess(const std::string&) {
  callSlot(OrvexLogoutDelegateProxy::ONLogutDelegateProxy, R::OrvexSDKResultSuccess, Text());
}
void OrvexiOSPlatform::onPaySuccess(const std::string& msg) {
  withMessageObject("onPaySuccess", msg, [](const engine::JsonNode& o) {
    auto order = std::make_shared<OrvexPaymentOrder>();
    order->plat = "ios";
    order->sdkOrderId = memberText(o, "orderId");
    order->orderAmount = memberText(o, "orderAmount");
    order->currency = memberText(o, "currency");
    callSlot(OrvexPayDelegateProxy::ONPayDelegateProxy, R::OrvexSDKResultSuccess, order, Text());
  });
}
void OrvexiOSPlatform::onPayFailed(const std::string& msg) {
  withMessageObject("onPayFailed", msg, [](const engine::JsonNode& o) {
    callSlot(OrvexPayDelegateProxy::ONPayDelegateProxy, R::OrvexSDKResultFailed, nullptr, Text(memberText(o, "msg")));
  });
}
void OrvexiOSPlatform::onShareSuccessdAction(const std::string& msg) {
  withMessageObject("onShareSuccessdAction", msg, [](const engine::JsonNode& o) {
    callSlot(OrvexShareDelegateProxy::ONShareDelegateProxy, R::OrvexSDKResultSuccess, Text(memberText(o, "shareType")),
             Text("分享成功"));
  });
}
void OrvexiOSPlatform::onShareFailedAction(const std::string& msg) {
  withMessageObject("onShareFailedAction", msg, [](const engine::JsonNode& o) {
    callSlot(OrvexShareDelegateProxy::ONShareDelegateProxy, R::OrvexSDKResultFailed, Text(), Text(memberText(o, "msg")));
  });
}
void OrvexiOSPlatform::onOpenBrowserSucccess(const std::string& msg) {
  callWithMsg("onOpenBrowserSucccess", msg, OrvexOpenBrowerDelegateProxy::ONOpenBrowerDelegateProxy,
            R::OrvexSDKResultSuccess);
}
void OrvexiOSPlatform::onOpenBrowserFailed(const std::string& msg) {
  callWithMsg("onOpenBrowserFailed", msg, OrvexOpenBrowerDelegateProxy::ONOpenBrowerDelegateProxy,
            R::OrvexSDKResultFailed);
}
void OrvexiOSPlatform::onAccountUnCancellationSuccess(const std::string& msg) {
  callWithMsg("onAccountUnCancellationSuccess", msg,
            OrvexAccountUnCancellationDelegateProxy::ONAccountUnCancellationDelegateProxy, R::OrvexSDKResultSuccess);
}
void OrvexiOSPlatform::onAccountUnCancellationFail(const std::string& msg) {
  callWithMsg("onAccountUnCancellationFail", msg,
            OrvexAccountUnCancellationDelegateProxy::ONAccountUnCancellationDelegateProxy, R::OrvexSDKResultFailed);
}
void OrvexiOSPlatform::onAccountDeleteationSuccess(const std::string& msg) {
  callWithMsg("onAccountDeleteationSuccess", msg, OrvexAccountDeleteProxy::ONAccountDeleteProxy, R::OrvexSDKResultSuccess);
}

bool OrvexiOSPlatform::receiveMessage(const std::string& method, const std::string& value) {
  using P = OrvexiOSPlatform;
  static const engine::MessageTable<P> table = {
      {"onInitSuccess", &P::onInitSuccess},
      {"onClickProtocol", &P::onClickProtocol},
      {"onLoginSuccess", &P::onLoginSuccess},
      {"onLoginFailed", &P::onLoginFailed},
      {"onReLoginFromInvalid", &P::onReLoginFromInvalid},
      {"onLogonInvalid", &P::onLogonInvalid},
      {"onSwitchAccountSuccess", &P::onSwitchAccountSuccess},
      {"onLogoutSuccess", &P::onLogoutSuccess},
      {"onPaySuccess", &P::onPaySuccess},
      {"onPayFailed", &P::onPayFailed},
      {"onShareSuccessdAction", &P::onShareSuccessdAction},
      {"onShareFailedAction", &P::onShareFailedAction},
      {"onOpenBrowserSucccess", &P::onOpenBrowserSucccess},
      {"onOpenBrowserFailed", &P::onOpenBrowserFailed},
      {"onAccountUnCancellationSuccess", &P::onAccountUnCancellationSuccess},
      {"onAccountUnCancellationFail", &P::onAccountUnCancellationFail},
      {"onAccountDeleteationSuccess", &P::onAccountDeleteationSuccess},
  };
  return engine::receiveFrom(table, *this, method, value);
}

}  // namespace harbor::sdk
