#include "sdk/orvex_ios_platform.h"

#include <gtest/gtest.h>

#include "sdk/orvex_fixture.h"

namespace harbor::sdk {
namespace {

using R = OrvexSDKResult;

class IOSBackEnd : public OrvexFixture {
 protected:
  void SetUp() override {
    OrvexFixture::SetUp();
    start(engine::RuntimePlatform::IPhone);
    sdk = OrvexSDK::Instance();
    ASSERT_NE(sdk, nullptr);
    ios = sdk->iOSExtra();
    ASSERT_NE(ios, nullptr);
    EXPECT_EQ(sdk->AndroidExtra(), nullptr);
  }
  // Posts as the native iOS side does.
  void fromIOS(const std::string& method, const std::string& text) { deliver("OrvexiOSPlatform", method, text); }

  OrvexSDK* sdk = nullptr;
  OrvexiOSPlatform* ios = nullptr;
};

TEST_F(IOSBackEnd, MessagesUseTheIOSKeysAndTexts) {
  int code = 99;
  UserInfoPtr user;
  PaymentOrderPtr order;
  Text msg, type;
  sdk->Login([&](R c, UserInfoPtr u, Text m) { code = static_cast<int>(c), user = u, msg = m; },
             [&](R c, UserInfoPtr u, Text m) { code = 10 + static_cast<int>(c), user = u, msg = m; });
  sdk->Pay({}, {}, [&](R c, PaymentOrderPtr o, Text m) { code = static_cast<int>(c), order = o, msg = m; });
  sdk->Share({}, [&](R c, Text t, Text m) { code = static_cast<int>(c), type = t, msg = m; });
  sdk->SDKLoginInvalid([&](OrvexSDKLoginInvalidResult c, Text m) { code = static_cast<int>(c), msg = m; });
  sdk->AccountCancellation([&](R c, Text m) { code = static_cast<int>(c), msg = m; });
  sdk->InitWithOrvexSDK({}, [&](R c, Text m) { code = static_cast<int>(c), msg = m; });

  fromIOS("onLoginSuccess", R"({"accessCode":"ac","accessToken":"at","sdkuserid":"u7","username":"Ann","sdkUserId":"no"})");
  ASSERT_NE(user, nullptr);
  EXPECT_EQ(code, 0);
  EXPECT_EQ(msg, Text("登陆成功"));
  EXPECT_EQ(user->plat, Text("ios"));
  EXPECT_EQ(user->accessCode, Text("ac"));
  EXPECT_EQ(user->accessToken, Text("at"));
  EXPECT_EQ(user->sdkUserId, Text("u7"));
  EXPECT_EQ(user->userName, Text("Ann"));
  EXPECT_EQ(user->channelToken, std::nullopt);

  fromIOS("onSwitchAccountSuccess", "ignored");
  EXPECT_EQ(code, 10);
  EXPECT_EQ(msg, std::nullopt);
  ASSERT_NE(user, nullptr);
  EXPECT_EQ(user->plat, Text("ios"));
  EXPECT_EQ(user->accessToken, std::nullopt);
  EXPECT_EQ(user->userName, std::nullopt);

  fromIOS("onPaySuccess", R"({"orderId":"O1","orderAmount":6,"currency":"CNY"})");
  ASSERT_NE(order, nullptr);
  EXPECT_EQ(order->plat, Text("ios"));
  EXPECT_EQ(order->sdkOrderId, Text("O1"));
  EXPECT_EQ(order->orderAmount, Text("6"));
  EXPECT_EQ(order->currency, Text("CNY"));

  type = "unset";
  fromIOS("onShareFailedAction", R"({"shareType":"wx","msg":"m"})");
  EXPECT_EQ(code, -1);
  EXPECT_EQ(type, std::nullopt);  // no share type on iOS
  EXPECT_EQ(msg, Text("m"));

  fromIOS("onReLoginFromInvalid", R"({"msg":"again"})");
  EXPECT_EQ(code, -1);
  EXPECT_EQ(msg, Text("again"));
  fromIOS("onLogonInvalid", R"({"msg":"kick"})");
  EXPECT_EQ(code, 0);

  fromIOS("onAccountDeleteationSuccess", R"({"msg":"gone"})");
  EXPECT_EQ(msg, Text("gone"));  // the member, not the whole text

  log.clear();
  fromIOS("onInitSuccess", "");
  EXPECT_EQ(msg, Text("初始化成功"));
  EXPECT_EQ(log.texts(engine::LogType::Info), std::vector<std::string>{" ===========> onInitSuccess <========="});
}

TEST_F(IOSBackEnd, MessagesMissingOnIOSReachTheUnknownMethodLine) {
  const char* missing[] = {"onLoginCancel", "onSwtichAccountFaliure", "onExitSuccess", "onPayCancel",
                           "onShareCancelAction", "onAdClickedAction", "onGetOAIDResultAction",
                           "onAccountDeleteationCancel", "onLogoutFailure"};
  for (const char* method : missing) {
    SCOPED_TRACE(method);
    log.clear();
    fromIOS(method, "{}");
    EXPECT_EQ(log.count(engine::LogType::Error), 1u);
  }
}

TEST_F(IOSBackEnd, TracesAndEmptyQueries) {
  struct Share {
    SharePlatform to;
    const char* code;
  };
  const Share shares[] = {{SharePlatform::QQ, "1"},     {SharePlatform::QQ_ZONE, "2"}, {SharePlatform::WECHAT, "3"},
                          {SharePlatform::WECHAT_MENTS, "4"}, {SharePlatform::SINA, "5"}, {SharePlatform::ALL, "6"}};
  for (const Share& s : shares) {
    SCOPED_TRACE(s.code);
    EXPECT_EQ(OrvexiOSPlatform::shareTargetCode(s.to), s.code);
  }
  sdk->SetDebug(true);
  EXPECT_TRUE(ios->IsDebug());
  log.clear();
  OrvexShareInfo share;
  share.title = "T";
  share.shareTo = SharePlatform::SINA;
  sdk->Share(share, {});
  OrvexGameRoleInfo role;
  role.channelUserId = "c";
  role.roleAvatar = "av";
  sdk->EnterGame(role);
  sdk->Pay({"g", "e", "cp", std::nullopt}, role, {});
  EXPECT_EQ(sdk->GetProtocolResult(), Text(""));
  EXPECT_EQ(ios->GetSdkId(), Text(""));
  EXPECT_EQ(ios->GetUserName(), Text(""));
  ios->LogoutAndSowLoginView();
  EXPECT_EQ(sdk->GetCii(), 0);
  const std::vector<std::string> expected = {
      " ===========> OrvexSDKShare <=========",
      " ===========> title :T <=========",
      " ===========> content : <=========",
      " ===========> imgPath : <=========",
      " ===========> url : <=========",
      " ===========> shareTo :5 <=========",
      " ===========> OrvexSDKRoleLoginWithGameRoleInfo <=========",
      " ===========> channelUserId :c <=========",
      " ===========> gameUserId : <=========",
      " ===========> serverId : <=========",
      " ===========> serverName : <=========",
      " ===========> roleId : <=========",
      " ===========> roleName : <=========",
      " ===========> roleAvatar :av <=========",
      " ===========> level : <=========",
      " ===========> vipLevel : <=========",
      " ===========> gold1 : <=========",
      " ===========> gold2 : <=========",
      " ===========> sumPay : <=========",
      " ===========> OrvexSDKIapPurchaseWithData <=========",
      " ===========> goodsId :g <=========",
      " ===========> extraParams :e <=========",
      " ===========> cpOrder :cp <=========",
      " ===========> callbackUrl : <=========",
      " ===========> OrvexSDKGetProtocolResult <=========",
      " ===========> result : <=========",
      " ===========> OrvexSDKGetSdkId <=========",
      " ===========> getSdkId : <=========",
      " ===========> OrvexSDKGetUserName <=========",
      " ===========> userName : <=========",
      " ===========> LogoutAndSowLoginView <=========",
  };
  EXPECT_EQ(log.texts(engine::LogType::Info), expected);
  EXPECT_TRUE(calls().empty());  // nothing reaches the Android side
}

}  // namespace
}  // namespace harbor::sdk
