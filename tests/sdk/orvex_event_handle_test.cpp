#include "sdk/orvex_event_handle.h"

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>

#include "platform/script/domain.h"
#include "scripthost/il_script_binder.h"
#include "sdk/orvex_fixture.h"
#include "support/recording_scripts.h"

namespace harbor::scripthost {
struct ILScriptBinderTestAccess {
  static void reset() { ILScriptBinder::reset(); }
};
}  // namespace harbor::scripthost

namespace harbor::sdk {
namespace {

using engine::RuntimePlatform;
using scripthost::ILScriptBinder;
using R = OrvexSDKResult;

constexpr const char* kKey = "k3y9secretvalue00000";
constexpr const char* kToken = "tok-secret-42";

class EventHandle : public OrvexFixture {
 protected:
  void SetUp() override {
    OrvexFixture::SetUp();
    scripthost::ILScriptBinderTestAccess::reset();
  }
  void TearDown() override {
    scripthost::ILScriptBinderTestAccess::reset();
    OrvexFixture::TearDown();
  }
  // Starts the plug-in on `platform`, binds the recording scripts and places the component.
  OrvexSDKEventHandle& place(RuntimePlatform platform, bool withScripts = true) {
    start(platform);
    if (withScripts) {
      domain = std::make_shared<script::Domain>();
      EXPECT_TRUE(domain->loadPack(testing::recordingScripts(), "pack"));
      EXPECT_TRUE(ILScriptBinder::Bind(domain));
    }
    auto object = world.createObject("SDKGlue");
    OrvexSDKEventHandle& handle = object->addComponent<OrvexSDKEventHandle>();
    handle.orvexProductId = "1024";
    handle.orvexProductKey = kKey;
    return handle;
  }
  std::string taken() {
    return *ILScriptBinder::InvokeStatic("Recorder", "Take").result.get<std::string>();
  }
  bool called(const std::string& method) {
    for (const native::JavaCall& c : calls())
      if (c.method == method) return true;
    return false;
  }
  std::shared_ptr<script::Domain> domain;
};

TEST_F(EventHandle, JsonKeysFillTheirFieldsAndMissingKeysStayEmpty) {
  OrvexGameRoleInfo r = OrvexSDKEventHandle::roleFromJson(
      R"({"channelUserId":"c","roleId":"r7","serverId":"s","serverName":"n","roleName":"Ann","roleLevel":12,)"
      R"("vipLevel":"3","diamond":"100","coin":"200","pay":1.50})");
  EXPECT_EQ(r.channelUserId, Text("c"));
  EXPECT_EQ(r.gameUserId, Text("r7"));
  EXPECT_EQ(r.roleId, Text("r7"));
  EXPECT_EQ(r.serverId, Text("s"));
  EXPECT_EQ(r.serverName, Text("n"));
  EXPECT_EQ(r.roleName, Text("Ann"));
  EXPECT_EQ(r.roleAvatar, Text(""));
  EXPECT_EQ(r.level, Text("12"));  // a number reads as its literal text
  EXPECT_EQ(r.vipLevel, Text("3"));
  EXPECT_EQ(r.gold1, Text("100"));
  EXPECT_EQ(r.gold2, Text("200"));
  EXPECT_EQ(r.sumPay, Text("1.50"));
  EXPECT_EQ(r.balanceLevelOne, 0);  // the Android balances stay 0

  OrvexGameRoleInfo empty = OrvexSDKEventHandle::roleFromJson("{}");
  EXPECT_EQ(empty.roleId, std::nullopt);
  EXPECT_EQ(empty.gameUserId, std::nullopt);
  EXPECT_EQ(empty.sumPay, std::nullopt);

  OrvexPaymentParameters p = OrvexSDKEventHandle::paymentFromJson(R"({"productId":"gem1","orderId":"o1"})");
  EXPECT_EQ(p.goodsId, Text("gem1"));
  EXPECT_EQ(p.cpOrder, Text("o1"));
  EXPECT_EQ(p.extraParams, std::nullopt);  // no "customInfo": no value, not ""
  EXPECT_EQ(p.callbackUrl, Text(""));
}

TEST_F(EventHandle, PayReachesTheAndroidSideAndBadJsonReachesNothing) {
  OrvexSDKEventHandle& handle = place(RuntimePlatform::Android);
  handle.onPay(R"({"productId":"gem1","orderId":"o1","roleId":"r7"})");
  const native::JavaCall& pay = lastCall();
  ASSERT_EQ(pay.method, "requestOrvexSdkPay");
  EXPECT_EQ(textArg(pay, 0), Text("gem1"));
  EXPECT_EQ(textArg(pay, 1), std::nullopt);
  EXPECT_EQ(textArg(pay, 2), Text("o1"));
  EXPECT_EQ(textArg(pay, 3), Text(""));
  size_t before = calls().size();
  for (const char* bad : {"", "[1]", "{\"a\":", "\"text\""}) {
    SCOPED_TRACE(bad);
    EXPECT_THROW(handle.onPay(bad), std::invalid_argument);
    EXPECT_THROW(handle.onCreatRole(bad), std::invalid_argument);
  }
  EXPECT_EQ(calls().size(), before);
}

TEST_F(EventHandle, StartInitialisesOnlyAfterTheProtocolIsAgreed) {
  OrvexSDKEventHandle& handle = place(RuntimePlatform::Android);
  world.step();
  EXPECT_TRUE(log.contains("title: scene  start , message: "));
  EXPECT_TRUE(OrvexSDKImp::Instance()->IsDebug());
  EXPECT_FALSE(called("requestOrvexSdkInit"));
  deliver("OrvexAndroidPlatform", "onClickProtocol", "{}");
  ASSERT_TRUE(called("requestOrvexSdkInit"));
  EXPECT_TRUE(log.contains("OnAgreeSDKProtocolCallBack"));
  for (const native::JavaCall& c : calls())
    if (c.method == "requestOrvexSdkInit") {
      EXPECT_EQ(textArg(c, 0), Text("1024"));
      EXPECT_EQ(textArg(c, 1), Text(kKey));
    }
  EXPECT_EQ(handle.GetGameId(), "1024");
  expectNoSecretLogged({kKey});
}

TEST_F(EventHandle, HandlersLogAndCallTheScriptType) {
  OrvexSDKEventHandle& h = place(RuntimePlatform::Editor);
  auto user = std::make_shared<OrvexUserInfo>();
  user->plat = "ios";
  user->userName = "Ann";
  user->sdkUserId = "u1";
  user->accessToken = kToken;
  auto order = std::make_shared<OrvexPaymentOrder>();
  order->sdkOrderId = "S9";
  struct Case {
    const char* name;
    std::function<void()> call;
    const char* script;
    const char* line;
  };
  const Case cases[] = {
      {"init failed", [&] { h.OnOrvexInitCallBack(R::OrvexSDKResultFailed, "bad"); }, R"(InitResult(-1, "bad"))",
       "title: onOrvexsdkInitFailed, message: msg: bad"},
      {"init", [&] { h.OnOrvexInitCallBack(R::OrvexSDKResultSuccess, std::nullopt); }, "InitResult(0, nil)",
       "onOrvexsdkInitSuccess"},
      {"login cancel", [&] { h.OnLoginCallBack(R::OrvexSDKResultCancel, nullptr, "c"); }, "LoginResult(-2, nil, nil, nil)",
       "onOrvexsdkLoginCancel"},
      {"login failed", [&] { h.OnLoginCallBack(R::OrvexSDKResultFailed, nullptr, "f"); }, "LoginResult(-1, nil, nil, nil)",
       "onOrvexsdkLoginFailed"},
      {"login", [&] { h.OnLoginCallBack(R::OrvexSDKResultSuccess, user, "ok"); },
       R"(LoginResult(0, "Ann", "u1", "tok-secret-42"))", "onOrvexsdkLoginSuccess for iOS "},
      {"switch", [&] { h.OnSwitchAccountCallBack(R::OrvexSDKResultSuccess, user, "sw"); },
       R"(SwitchAccountResult(0, "sw", "Ann", "u1", "tok-secret-42"))", "onOrvexsdkSwitchAccountSuccess for iOS "},
      {"switch cancel", [&] { h.OnSwitchAccountCallBack(R::OrvexSDKResultCancel, nullptr, "x"); },
       R"(SwitchAccountResult(-2, "x", nil, nil, nil))", "onOrvexsdkSwitchAccountCancel"},
      {"kicked", [&] { h.OnLoginInvalidCallBack(OrvexSDKLoginInvalidResult::OrvexSDKLoginInvalidKick, "k"); },
       R"(LoginInvalid(0, "k"))", "onOrvexsdkLoginInvalid 未成年人被踢下线"},
      {"invalid", [&] { h.OnLoginInvalidCallBack(OrvexSDKLoginInvalidResult::OrvexSDKLoginInvalidServer, "v"); },
       R"(LoginInvalid(-1, "v"))", "onOrvexsdkLoginInvalid 登录失效"},
      {"logout", [&] { h.OnLogOutCallBack(R::OrvexSDKResultSuccess, std::nullopt); }, "LogoutResult(0, nil)",
       "onOrvexsdkLogout 退出登录成功"},
      {"logout failed", [&] { h.OnLogOutCallBack(R::OrvexSDKResultFailed, "n"); }, R"(LogoutResult(-1, "n"))",
       "onOrvexsdkLogout 退出登录失败"},
      {"pay", [&] { h.OnPayCallback(R::OrvexSDKResultSuccess, order, "p"); }, R"(PayResult(0, "p"))",
       "title: sdkOrderId: S9, message: msg: p"},
      {"pay cancel", [&] { h.OnPayCallback(R::OrvexSDKResultCancel, nullptr, "c"); }, R"(PayResult(-2, "c"))",
       "onOrvexsdkPayCancel"},
      {"agree", [&] { h.OnAgreeSDKProtocolCallBack(); }, "AgreeSDKProtocol()", "OnAgreeSDKProtocolCallBack"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    log.clear();
    c.call();
    EXPECT_EQ(taken(), c.script);
    EXPECT_TRUE(log.contains(c.line));
  }
  expectNoSecretLogged({kToken, kKey});
}

TEST_F(EventHandle, AndroidLoginQueriesTheChannelAndStillReachesTheScripts) {
  OrvexSDKEventHandle& h = place(RuntimePlatform::Android);
  native::AndroidDevice::current().javaMethods["requestOrvexSdkGetChannelId"].answer = [](auto&) {
    return native::JavaResult(std::int32_t{7});
  };
  auto user = std::make_shared<OrvexUserInfo>();
  user->plat = "android";
  user->userName = "Ann";
  h.OnLoginCallBack(R::OrvexSDKResultSuccess, user, "ok");
  EXPECT_TRUE(log.contains("getChannelId >>>> 7<<<<<<<<"));
  EXPECT_EQ(taken(), R"(LoginResult(0, "Ann", nil, nil))");

  // plat "" reads the iOS back end, which Android lacks: empty values, no null use.
  user->plat = "";
  h.OnLoginCallBack(R::OrvexSDKResultSuccess, user, "ok");
  EXPECT_TRUE(log.contains("sdkuserid :"));
  EXPECT_EQ(taken(), R"(LoginResult(0, "Ann", nil, nil))");

  // A raising channel query is logged; the result still reaches the scripts.
  user->plat = "android";
  native::AndroidDevice::current().javaMethods["requestOrvexSdkGetChannelId"].answer = [](auto&) -> native::JavaResult {
    throw native::AndroidBridgeError("gone");
  };
  log.clear();
  h.OnLoginCallBack(R::OrvexSDKResultSuccess, user, "ok");
  EXPECT_EQ(log.count(engine::LogType::Error), 1u);
  EXPECT_EQ(taken(), R"(LoginResult(0, "Ann", nil, nil))");
}

TEST_F(EventHandle, ExitFailureOnlyLogsAndSuccessQuits) {
  OrvexSDKEventHandle& h = place(RuntimePlatform::Android);
  h.onExit();
  EXPECT_TRUE(called("requestOrvexSdkisChannelHasExitDialog"));
  EXPECT_TRUE(called("requestOrvexSdkExit"));
  deliver("OrvexAndroidPlatform", "onExitFailure", "{}");
  EXPECT_TRUE(log.contains("onExit Faliure"));
  EXPECT_FALSE(engine::Application::quitRequested());
  deliver("OrvexAndroidPlatform", "onExitSuccess", "{}");
  EXPECT_TRUE(log.contains("onExit Success"));
  EXPECT_TRUE(engine::Application::quitRequested());
}

TEST_F(EventHandle, WithoutAndroidBackEndOrDomainOneWarningAndNoNullUse) {
  for (RuntimePlatform p : {RuntimePlatform::IPhone, RuntimePlatform::Editor}) {
    SCOPED_TRACE(static_cast<int>(p));
    resetPlugin();
    log.clear();
    OrvexSDKEventHandle& h = place(p, false);
    h.onExit();
    h.onAdAction();
    EXPECT_EQ(log.count(engine::LogType::Warning), 2u);
    EXPECT_FALSE(engine::Application::quitRequested());
    log.clear();
    h.OnLogOutCallBack(R::OrvexSDKResultSuccess, std::nullopt);  // no script domain
    EXPECT_EQ(log.count(engine::LogType::Warning), 1u);
  }
}

}  // namespace
}  // namespace harbor::sdk
