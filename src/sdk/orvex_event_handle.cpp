#include "sdk/orvex_event_handle.h"

#include <stdexcept>
#include <vector>

#include "platform/engine/application.h"
#include "platform/engine/console_log.h"
#include "platform/engine/json_tree.h"
#include "platform/engine/world.h"
#include "sdk/orvex_sdk.h"
#include "sdk/script_calls.h"

namespace harbor::sdk {
namespace {

using engine::ConsoleLog;
using script::Value;

constexpr const char* kStart = "---------> start <-----------";

Value boxed(const Text& t) { return scriptText(t); }
template <class E>
Value code(E e) {
  return Value(static_cast<std::int32_t>(e));
}
std::string plain(const Text& t) { return t.value_or(""); }

void callScript(const char* method, std::initializer_list<Value> args) { callScriptType("OrvexSDK", method, args); }

// The facade, or none with one warning line (after quit).
OrvexSDK* sdkOr(const char* operation) {
  OrvexSDK* sdk = OrvexSDK::Instance();
  if (!sdk) ConsoleLog::warning(std::string("OrvexSDKEventHandle: no OrvexSDK for ") + operation);
  return sdk;
}

engine::JsonNode parseObject(const std::string& json) { return parseScriptObject(json, "OrvexSDKEventHandle"); }
Text member(const engine::JsonNode& tree, std::string_view key) { return jsonMember(tree, key); }

OrvexGameRoleInfo roleOf(const engine::JsonNode& j) {
  OrvexGameRoleInfo r;
  r.channelUserId = member(j, "channelUserId");
  r.gameUserId = member(j, "roleId");
  r.serverId = member(j, "serverId");
  r.serverName = member(j, "serverName");
  r.roleId = member(j, "roleId");
  r.roleName = member(j, "roleName");
  r.roleAvatar = "";
  r.level = member(j, "roleLevel");
  r.vipLevel = member(j, "vipLevel");
  r.gold1 = member(j, "diamond");
  r.gold2 = member(j, "coin");
  r.sumPay = member(j, "pay");
  return r;
}

// The Android back end, or none with one warning line (iOS, editor).
OrvexAndroidPlatform* androidOr(OrvexSDK* sdk, const char* operation) {
  OrvexAndroidPlatform* android = sdk ? sdk->AndroidExtra() : nullptr;
  if (!android) ConsoleLog::warning(std::string("OrvexSDKEventHandle: no Android back end for ") + operation);
  return android;
}

}  // namespace

void OrvexSDKEventHandle::showLog(const std::string& title, const std::string& message) {
  ConsoleLog::info("title: " + title + ", message: " + message);
}

OrvexGameRoleInfo OrvexSDKEventHandle::roleFromJson(const std::string& json) { return roleOf(parseObject(json)); }

OrvexPaymentParameters OrvexSDKEventHandle::paymentFromJson(const std::string& json) {
  engine::JsonNode j = parseObject(json);
  OrvexPaymentParameters p;
  p.goodsId = member(j, "productId");
  p.extraParams = member(j, "customInfo");
  p.cpOrder = member(j, "orderId");
  p.callbackUrl = "";
  return p;
}

void OrvexSDKEventHandle::start() {
  showLog("scene  start ", "");
  OrvexSDK* sdk = sdkOr("start");
  if (!sdk) return;
  sdk->SetDebug(true);
  OrvexProject project{orvexProductId, orvexProductKey};
  sdk->SdkProtocolAgree([this, project] {
    showLog("OnAgreeSDKProtocolCallBack", "");
    if (OrvexSDK* s = sdkOr("InitWithOrvexSDK"))
      s->InitWithOrvexSDK(project, [this](OrvexSDKResult c, Text m) { OnOrvexInitCallBack(c, m); });
  });
  sdk->SDKLoginInvalid([this](OrvexSDKLoginInvalidResult r, Text m) { OnLoginInvalidCallBack(r, m); });
}

void OrvexSDKEventHandle::onLogin() {
  showLog("Login ", kStart);
  if (OrvexSDK* sdk = sdkOr("Login"))
    sdk->Login([this](OrvexSDKResult c, UserInfoPtr u, Text m) { OnLoginCallBack(c, u, m); },
               [this](OrvexSDKResult c, UserInfoPtr u, Text m) { OnSwitchAccountCallBack(c, u, m); });
}

void OrvexSDKEventHandle::onPay(const std::string& json) {
  showLog("Pay", std::string(kStart) + " jsonStr=" + json);
  OrvexPaymentParameters payment = paymentFromJson(json);
  OrvexGameRoleInfo role = roleFromJson(json);
  if (OrvexSDK* sdk = sdkOr("Pay"))
    sdk->Pay(payment, role, [this](OrvexSDKResult c, PaymentOrderPtr o, Text m) { OnPayCallback(c, o, m); });
}

void OrvexSDKEventHandle::onExit() {
  showLog("Exit Game", kStart);
  OrvexAndroidPlatform* android = androidOr(sdkOr("Exit"), "Exit");
  if (!android) return;
  (void)android->IsChannelHasExitDialog();  // asked as the SDK expects; the answer is not used
  android->Exit([this](OrvexSDKResult c, Text m) { OnExitCallBack(c, m); });
}

void OrvexSDKEventHandle::onCreatRole(const std::string& json) {
  showLog("Create Role", std::string(kStart) + " jsonStr=" + json);
  OrvexGameRoleInfo role = roleFromJson(json);
  if (OrvexSDK* sdk = sdkOr("CreateNewRole")) sdk->CreateNewRole(role);
}

void OrvexSDKEventHandle::onEnterGame(const std::string& json) {
  showLog("Enter Game", std::string(kStart) + "jsonStr=" + json);
  OrvexGameRoleInfo role = roleFromJson(json);
  if (OrvexSDK* sdk = sdkOr("EnterGame")) sdk->EnterGame(role);
}

void OrvexSDKEventHandle::onUpdateRoleInfo(const std::string& json) {
  showLog("Level Up", kStart);
  OrvexGameRoleInfo role = roleFromJson(json);
  if (OrvexSDK* sdk = sdkOr("RoleLevelUp")) sdk->RoleLevelUp(role);
}

void OrvexSDKEventHandle::onLogoutAction() {
  showLog("Logout", kStart);
  if (OrvexSDK* sdk = sdkOr("Logout")) sdk->Logout([this](OrvexSDKResult c, Text m) { OnLogOutCallBack(c, m); });
}

void OrvexSDKEventHandle::onSwitchAccount() {
  showLog("Switch Account", kStart);
  if (OrvexSDK* sdk = sdkOr("SwitchAccount")) sdk->SwitchAccount();
}

void OrvexSDKEventHandle::onShowAccountCenter() {
  showLog("User Center ", kStart);
  if (OrvexSDK* sdk = sdkOr("ShowAccountCenter")) sdk->ShowAccountCenter();
}

void OrvexSDKEventHandle::onZhuXiaoAction() {
  showLog("Cancellation", kStart);
  if (OrvexSDK* sdk = sdkOr("AccountCancellation"))
    sdk->AccountCancellation([](OrvexSDKResult c, Text m) {
      if (c == OrvexSDKResult::OrvexSDKResultCancel) showLog("删除取消成功", plain(m));
      else if (c == OrvexSDKResult::OrvexSDKResultSuccess) showLog("删除账号成功", plain(m));
    });
}

void OrvexSDKEventHandle::onCancelZhuXiaoAction() {
  showLog("Cancel Cancellation", kStart);
  if (OrvexSDK* sdk = sdkOr("AccountUnCancellation"))
    sdk->AccountUnCancellation([](OrvexSDKResult c, Text m) {
      showLog(c == OrvexSDKResult::OrvexSDKResultSuccess ? "onCancelZhuXiaoAction Success" : "onCancelZhuXiaoAction Fail",
              plain(m));
    });
}

void OrvexSDKEventHandle::onResumeGame() { engine::Time::setTimeScale(1); }

void OrvexSDKEventHandle::onUserCenter() {}

void OrvexSDKEventHandle::onGlobalUploadAction() { showLog("Global Log Upload", kStart); }

void OrvexSDKEventHandle::onShareAction() {
  OrvexShareInfo share;
  share.hasUi = true;
  share.title = "test title";
  share.content = "test description";
  share.imgPath = "";
  share.imgUrl = "https://example.com/share.png";
  share.url = "https://example.com/share";
  share.shareTo = static_cast<SharePlatform>(20001);
  share.extenal = "extenal";
  if (OrvexSDK* sdk = sdkOr("Share"))
    sdk->Share(share, [](OrvexSDKResult c, Text m, Text) {
      showLog(c == OrvexSDKResult::OrvexSDKResultSuccess ? "onShareSuccess " : "onShareFaluire", "msg: " + plain(m));
    });
}

void OrvexSDKEventHandle::onAdAction() {
  OrvexAndroidPlatform* android = androidOr(sdkOr("ShowAdVideo"), "ShowAdVideo");
  if (!android) return;
  android->ShowAdVideo(std::string("32562"), [](OrvexSDKAdResult r, Text m) {
    static const char* const titles[] = {"Ad Click ", "Ad Close", "Ad Play Complete", "Ad Play Failed"};
    auto i = static_cast<std::int32_t>(r);
    if (i >= 0 && i < 4) showLog(titles[i], "msg: " + plain(m));
  });
}

void OrvexSDKEventHandle::OnSendEvent() {
  if (OrvexSDK* sdk = sdkOr("SendEvent")) sdk->SendEvent(std::string("Text"), TextMap{{"uid", "123456"}});
}

void OrvexSDKEventHandle::OnAdjustEvent() {
  if (OrvexSDK* sdk = sdkOr("AdjustEvent")) sdk->AdjustEvent(std::string("密钥"), TextMap{{"uid", "123456"}});
}

void OrvexSDKEventHandle::LogPurchase() {
  if (OrvexSDK* sdk = sdkOr("LogPurchase")) sdk->LogPurchase(std::string("订单号"), 12, std::string("USD"));
}

void OrvexSDKEventHandle::OnSetDisableEvent() {
  if (OrvexSDK* sdk = sdkOr("SetDisableEvent")) sdk->SetDisableEvent(MarketSwitches{{MARKET_EVENT::MARKET_ALL, false}});
}

void OrvexSDKEventHandle::onOpenBrowerAction() {
  showLog("Open Browser", kStart);
  if (OrvexSDK* sdk = sdkOr("OpenBrowser"))
    sdk->OpenBrowser(std::string("test02"), [](OrvexSDKResult c, Text m) {
      showLog(c == OrvexSDKResult::OrvexSDKResultSuccess ? "onOpenBrowerAction Success" : "onOpenBrowerAction Fail", "msg: " + plain(m));
    });
}

void OrvexSDKEventHandle::OnOrvexInitCallBack(OrvexSDKResult c, const Text& msg) {
  showLog(c != OrvexSDKResult::OrvexSDKResultSuccess ? "onOrvexsdkInitFailed" : "onOrvexsdkInitSuccess", "msg: " + plain(msg));
  callScript("InitResult", {code(c), boxed(msg)});
}

void OrvexSDKEventHandle::OnInitProjectCallBack(OrvexSDKResult c, const Text& msg) {
  showLog(c != OrvexSDKResult::OrvexSDKResultSuccess ? "onOrvexsdkInitFailed" : "onOrvexsdkInitSuccess", "msg: " + plain(msg));
  callScript("InitProjectResult", {code(c), boxed(msg)});
}

void OrvexSDKEventHandle::OnAgreeSDKProtocolCallBack() {
  showLog("OnAgreeSDKProtocolCallBack", "");
  callScript("AgreeSDKProtocol", {});
}

void OrvexSDKEventHandle::OnLoginCallBack(OrvexSDKResult c, const UserInfoPtr& user, const Text& msg) {
  if (c == OrvexSDKResult::OrvexSDKResultCancel) {
    showLog("onOrvexsdkLoginCancel", "msg: " + plain(msg));
  } else if (c == OrvexSDKResult::OrvexSDKResultFailed) {
    showLog("onOrvexsdkLoginFailed", "msg: " + plain(msg));
  } else if (c == OrvexSDKResult::OrvexSDKResultSuccess) {
    OrvexSDK* sdk = OrvexSDK::Instance();
    // A bridge error in these log-only queries must not keep the result from the scripts.
    try {
      if (user && user->plat == "android") {
        showLog("onOrvexsdkLoginSuccess for android ", "msg: " + plain(msg));
        OrvexAndroidPlatform* android = sdk ? sdk->AndroidExtra() : nullptr;
        ConsoleLog::info("getChannelId >>>> " + (android ? std::to_string(android->GetChannelId()) : "") + "<<<<<<<<");
        ConsoleLog::info("getChannelName >>>> " + (android ? plain(android->GetChannelName()) : "") + "<<<<<<<<");
      } else {
        showLog("onOrvexsdkLoginSuccess for iOS ", "msg: " + plain(msg));
        OrvexiOSPlatform* ios = sdk ? sdk->iOSExtra() : nullptr;
        ConsoleLog::info("sdkuserid :" + (ios ? plain(ios->GetSdkId()) : ""));
        ConsoleLog::info("userName :" + (ios ? plain(ios->GetUserName()) : ""));
      }
    } catch (const std::exception& e) {
      ConsoleLog::error(std::string("OrvexSDKEventHandle: channel query failed: ") + e.what());
    }
  }
  callScript("LoginResult", {code(c), user ? boxed(user->userName) : Value(), user ? boxed(user->sdkUserId) : Value(),
                             user ? boxed(user->accessToken) : Value()});
}

void OrvexSDKEventHandle::OnSwitchAccountCallBack(OrvexSDKResult c, const UserInfoPtr& user, const Text& msg) {
  if (c == OrvexSDKResult::OrvexSDKResultCancel) {
    showLog("onOrvexsdkSwitchAccountCancel", "msg: " + plain(msg));
  } else if (c == OrvexSDKResult::OrvexSDKResultFailed) {
    showLog("onOrvexsdkSwitchAccountFailed", "msg: " + plain(msg));
  } else if (c == OrvexSDKResult::OrvexSDKResultSuccess) {
    if (user && user->plat == "android") {
      showLog("onOrvexsdkSwitchAccountSuccess for android ", "msg: " + plain(msg));
      ConsoleLog::info("sdkUserId: " + plain(user->sdkUserId));
      ConsoleLog::info("userName: " + plain(user->userName));
    } else {
      showLog("onOrvexsdkSwitchAccountSuccess for iOS ", "msg: " + plain(msg));
    }
  }
  callScript("SwitchAccountResult", {code(c), boxed(msg), user ? boxed(user->userName) : Value(),
                                     user ? boxed(user->sdkUserId) : Value(), user ? boxed(user->accessToken) : Value()});
}

void OrvexSDKEventHandle::OnLoginInvalidCallBack(OrvexSDKLoginInvalidResult r, const Text& msg) {
  showLog(static_cast<std::int32_t>(r) == 0 ? "onOrvexsdkLoginInvalid 未成年人被踢下线" : "onOrvexsdkLoginInvalid 登录失效",
          "msg: " + plain(msg));
  callScript("LoginInvalid", {code(r), boxed(msg)});
}

void OrvexSDKEventHandle::OnLogOutCallBack(OrvexSDKResult r, const Text& msg) {
  showLog(r == OrvexSDKResult::OrvexSDKResultSuccess ? "onOrvexsdkLogout 退出登录成功" : "onOrvexsdkLogout 退出登录失败", "msg: " + plain(msg));
  callScript("LogoutResult", {code(r), boxed(msg)});
}

void OrvexSDKEventHandle::OnPayCallback(OrvexSDKResult c, const PaymentOrderPtr& order, const Text& msg) {
  if (c == OrvexSDKResult::OrvexSDKResultCancel) showLog("onOrvexsdkPayCancel", "msg: " + plain(msg));
  else if (c == OrvexSDKResult::OrvexSDKResultFailed) showLog("onOrvexsdkPayFailed", "msg: " + plain(msg));
  else if (c == OrvexSDKResult::OrvexSDKResultSuccess) showLog("sdkOrderId: " + (order ? plain(order->sdkOrderId) : ""), "msg: " + plain(msg));
  callScript("PayResult", {code(c), boxed(msg)});
}

void OrvexSDKEventHandle::OnExitCallBack(OrvexSDKResult c, const Text&) {
  if (c != OrvexSDKResult::OrvexSDKResultSuccess) {
    showLog("onExit Faliure", "");
    return;
  }
  showLog("onExit Success", "");
  engine::Application::quit();
}

}  // namespace harbor::sdk
