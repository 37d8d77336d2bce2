/*
 * Exercises the Android back end of the Orvex SDK in both directions against a fake Java side.
 * Going out, an operation becomes a recorded Java call, and the tests compare its method name,
 * signature and arguments. Coming in, deliver sends a message by object name, method and text, and
 * the handler stored earlier for that event gets a code and the parsed fields. The fixtures build
 * on one another: the first starts the SDK on Android, the next fills the handler slots. Debug
 * traces are checked for exact wording and for the absence of secrets.
 */
#include "sdk/orvex_android_platform.h"

#include <gtest/gtest.h>

#include <functional>

#include "sdk/orvex_fixture.h"

namespace harbor::sdk {
namespace {

using R = OrvexSDKResult;
// Messages from the Java side are addressed to this name; SdkProtocolAgree hands the same name
// over as its argument.
constexpr const char* kObject = "OrvexAndroidPlatform";

class AndroidBackEnd : public OrvexFixture {
 protected:
  void SetUp() override {
    OrvexFixture::SetUp();
    // The platform is chosen before the instance is asked for, and a non-null AndroidExtra
    // confirms the Android back end. A fatal failure here keeps the test body from running, so
    // tests use both pointers without checking.
    start(engine::RuntimePlatform::Android);
    sdk = OrvexSDK::Instance();
    ASSERT_NE(sdk, nullptr);
    android = sdk->AndroidExtra();
    ASSERT_NE(android, nullptr);
  }
  OrvexSDK* sdk = nullptr;
  OrvexAndroidPlatform* android = nullptr;
};

// Leaves fields such as roleCreateTime unset, so that missing values can be followed to the Java
// call. balanceLevelOne is above 2147483647, the largest signed 32-bit value, so a narrowing on
// the way would show.
OrvexGameRoleInfo sampleRole() {
  OrvexGameRoleInfo r;
  r.serverId = "s1";
  r.serverName = "Harbor";
  r.roleId = "r9";
  r.roleName = "Ann";
  r.level = "10";
  r.vipLevel = "2";
  r.gold1 = "100";
  r.gold2 = "200";
  r.sumPay = "30";
  r.partyName = "Guild";
  r.balanceLevelOne = 5'000'000'000LL;
  r.friendList = "[]";
  return r;
}

TEST_F(AndroidBackEnd, EachOperationCallsItsMethodWithItsSignature) {
  struct Case {
    const char* name;
    std::function<void()> run;
    const char* method;
    std::string signature;
  };
  const std::string role = "(" + kRoleList + ")V";
  const Case cases[] = {
      {"init", [&] { sdk->InitWithOrvexSDK({"1001", "key"}, {}); }, "requestOrvexSdkInit", "(SS)V"},
      {"agree", [&] { sdk->SdkProtocolAgree({}); }, "requestOrvexSdkSetListener", "(S)V"},
      {"login", [&] { sdk->Login({}, {}); }, "requestOrvexSdkEnterLoginView", "()V"},
      {"create role", [&] { sdk->CreateNewRole(sampleRole()); }, "requestOrvexSdkCreateRole", role},
      {"enter game", [&] { sdk->EnterGame(sampleRole()); }, "requestOrvexSdkEnterGame", role},
      {"level up", [&] { sdk->RoleLevelUp(sampleRole()); }, "requestOrvexSdkLevelUp", role},
      {"logout", [&] { sdk->Logout({}); }, "requestOrvexSdkLogout", "()V"},
      {"pay", [&] { sdk->Pay({}, sampleRole(), {}); }, "requestOrvexSdkPay", "(SSSS" + kRoleList + ")V"},
      {"kick", [&] { sdk->CpKickOffCallBackWithResult("ok"); }, "requestOrvexSdkNotifyKickResult", "(S)V"},
      {"protocol", [&] { sdk->GetProtocolResult(); }, "requestOrvexSdkGetProtocolResult", "()S"},
      {"agree set", [&] { sdk->SetAgreeProtocol(); }, "requestOrvexSdkSetAgreeProtocol", "()V"},
      {"browser", [&] { sdk->OpenBrowser("id", {}); }, "requestOrvexSdkOpenBrowser", "(S)V"},
      {"center", [&] { sdk->ShowAccountCenter(); }, "requestOrvexSdkShowAccountCenter", "()V"},
      {"delete", [&] { sdk->AccountCancellation({}); }, "requestOrvexSdkAccountCancellation", "()V"},
      {"undelete", [&] { sdk->AccountUnCancellation({}); }, "requestOrvexSdkAccountUnCancellation", "()V"},
      {"switch", [&] { sdk->SwitchAccount(); }, "requestOrvexSdkSwitchAccount", "()V"},
      {"share", [&] { sdk->Share({}, {}); }, "requestShare", "(ZSSSSSIS)V"},
      {"event", [&] { sdk->SendEvent("e"); }, "requestOrvexSdksendEvent", "(SS)V"},
      {"adjust", [&] { sdk->AdjustEvent("e"); }, "requestOrvexSdksendAdjustEvent", "(SS)V"},
      {"purchase", [&] { sdk->LogPurchase("o", 1.5, "USD", TextMap{{"k", "v"}}); }, "requestOrvexSdkLogPurchase", "(SDS)V"},
      {"disable", [&] { sdk->SetDisableEvent({}); }, "requestOrvexSdksetDisableEvent", "(S)V"},
      {"cii", [&] { sdk->GetCii(); }, "GetCii", "()I"},
      {"upload", [&] { android->OrvexsdkUploadIssue(); }, "requestOrvexSdkUploadIssue", "()V"},
      {"exit request", [&] { android->requestOrvexSdkExit(); }, "requestOrvexSdkExit", "()V"},
      {"exit", [&] { android->Exit({}); }, "requestOrvexSdkExit", "()V"},
      {"channel id", [&] { android->GetChannelId(); }, "requestOrvexSdkGetChannelId", "()I"},
      {"channel name", [&] { android->GetChannelName(); }, "requestOrvexSdkGetChannelName", "()S"},
      {"sdk version", [&] { android->GetChannelSdkVersionName(); }, "requestOrvexSdkGetChannelSdkVersionName", "()S"},
      {"exit dialog", [&] { android->IsChannelHasExitDialog(); }, "requestOrvexSdkisChannelHasExitDialog", "()Z"},
      {"project", [&] { android->GetProjectId(); }, "requestOrvexSdkGetProjectId", "()S"},
      {"custom", [&] { android->GetCustomParams("k"); }, "requestOrvexSdkGetCustomParams", "(S)S"},
      {"extend", [&] { android->CallExtendApi(18); }, "requestOrvexSdkcallExtendApi", "(I)Z"},
      {"oaid", [&] { android->GetOAID({}); }, "requestOrvexSdkGetOAID", "()V"},
      {"banner", [&] { android->ShowAdBanner("b", {}); }, "requestShowAdBanner", "(S)V"},
      {"interstial", [&] { android->ShowAdInterstialBanner("b", {}); }, "requestShowAdInterstialBanner", "(S)V"},
      {"video", [&] { android->ShowAdVideo("v", {}); }, "requestShowAdVideo", "(S)V"},
      {"hide", [&] { android->HideAdBanner(); }, "requestHideAdBanner", "()V"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    calls().clear();
    c.run();
    ASSERT_EQ(calls().size(), 1u);
    EXPECT_EQ(calls()[0].method, c.method);
    EXPECT_EQ(calls()[0].signature, c.signature);
  }
  // Calls that store or do nothing natively.
  calls().clear();
  sdk->SDKLoginInvalid({});
  android->AddExitListener({});
  android->RemoveExitListener({});
  EXPECT_TRUE(calls().empty());
}

TEST_F(AndroidBackEnd, ArgumentsArriveInOrderWithMissingFieldsAsNull) {
  sdk->InitWithOrvexSDK({"1001", std::nullopt}, {});
  EXPECT_EQ(textArg(lastCall(), 0), Text("1001"));
  EXPECT_EQ(textArg(lastCall(), 1), Text(""));  // init turns a missing key into ""

  sdk->SdkProtocolAgree({});
  EXPECT_EQ(textArg(lastCall(), 0), Text(kObject));

  // Holds one missing and one empty text. The two must stay apart: the missing extraParams arrives
  // as null at index 1, the empty callback address as "" at index 3.
  OrvexPaymentParameters pay{"g1", std::nullopt, "cp7", ""};
  sdk->Pay(pay, sampleRole(), {});
  const native::JavaCall& p = lastCall();
  // Four payment texts and then the 19 values of the role list, so role positions below are offset
  // by 4.
  ASSERT_EQ(p.args.size(), 23u);
  EXPECT_EQ(textArg(p, 0), Text("g1"));
  EXPECT_EQ(textArg(p, 1), std::nullopt);
  EXPECT_EQ(textArg(p, 3), Text(""));
  EXPECT_EQ(textArg(p, 4), Text("s1"));           // role list: serverId first
  EXPECT_EQ(textArg(p, 10), Text("Guild"));       // partyName
  EXPECT_EQ(textArg(p, 11), std::nullopt);        // roleCreateTime never set
  // get throws when the value was stored as another type, so a 32-bit argument would fail here as
  // well as a wrong number.
  EXPECT_EQ(std::get<std::int64_t>(p.args[12]), 5'000'000'000LL);
  // A number that was not set arrives as 0, while an unset text arrives as null.
  EXPECT_EQ(std::get<std::int64_t>(p.args[13]), 0);
  EXPECT_EQ(textArg(p, 14), Text("30"));          // sumPay
  EXPECT_EQ(textArg(p, 22), Text("[]"));          // friendList last

  OrvexShareInfo share{true, "t", std::nullopt, "p", "u", "l", SharePlatform::QQ, "x"};
  sdk->Share(share, {});
  EXPECT_EQ(std::get<bool>(lastCall().args[0]), true);
  EXPECT_EQ(textArg(lastCall(), 2), std::nullopt);
  // The platform travels as its number; the debug trace shows the name QQ instead.
  EXPECT_EQ(std::get<std::int32_t>(lastCall().args[6]), 20001);
  EXPECT_EQ(textArg(lastCall(), 7), Text("x"));

  sdk->SendEvent("login");
  // Without a map the second text is "", not "{}" as for an empty SetDisableEvent below.
  EXPECT_EQ(textArg(lastCall(), 1), Text(""));
  sdk->AdjustEvent("adj");
  EXPECT_EQ(textArg(lastCall(), 1), Text(""));
  sdk->SendEvent("level", TextMap{{"lv", "3"}});
  EXPECT_EQ(textArg(lastCall(), 1), Text(R"({"lv":"3"})"));

  sdk->LogPurchase("o1", 9.99, "USD", TextMap{{"dropped", "yes"}});
  // Three arguments although a map was passed: the extra parameters stay behind and do not reach
  // Java.
  ASSERT_EQ(lastCall().args.size(), 3u);
  EXPECT_EQ(std::get<double>(lastCall().args[1]), 9.99);

  sdk->SetDisableEvent({});
  EXPECT_EQ(textArg(lastCall(), 0), Text("{}"));
  sdk->SetDisableEvent({{MARKET_EVENT::MARKET_ALL, true}, {MARKET_EVENT::MARKET_PAY_SUCCESS, false}});
  // The text is compared literally, including the blank after the comma and the booleans written
  // as quoted strings.
  EXPECT_EQ(textArg(lastCall(), 0), Text(R"({"MARKET_ALL":"true", "MARKET_PAY_SUCCESS":"false"})"));
}

TEST_F(AndroidBackEnd, QueriesGiveTheNativeAnswers) {
  auto& methods = native::AndroidDevice::current().javaMethods;
  methods["requestOrvexSdkGetChannelId"].answer = [](auto&) { return native::JavaResult(std::int32_t{77}); };
  methods["GetCii"].answer = [](auto&) { return native::JavaResult(std::int32_t{3}); };
  methods["requestOrvexSdkGetProtocolResult"].answer = [](auto&) { return native::JavaResult(Text("agreed")); };
  // Answering true for 20 alone ties the result to the argument: 20 gives true and 18 gives false.
  methods["requestOrvexSdkcallExtendApi"].answer = [](const std::vector<native::JavaArg>& a) {
    return native::JavaResult(std::get<std::int32_t>(a[0]) == 20);
  };
  // value_or makes a null argument visible: a missing key comes back as "v:null" instead of
  // failing.
  methods["requestOrvexSdkGetCustomParams"].answer = [](const std::vector<native::JavaArg>& a) {
    return native::JavaResult(Text("v:" + std::get<Text>(a[0]).value_or("null")));
  };
  EXPECT_EQ(android->GetChannelId(), 77);
  EXPECT_EQ(sdk->GetCii(), 3);
  EXPECT_EQ(sdk->GetProtocolResult(), Text("agreed"));
  EXPECT_TRUE(android->CallExtendApi(20));
  EXPECT_FALSE(android->CallExtendApi(18));
  EXPECT_EQ(android->GetCustomParams(std::nullopt), Text("v:null"));
}

TEST_F(AndroidBackEnd, BridgeErrorsReachTheCaller) {
  // A method missing on the Java side makes the call throw, and the error travels through Logout
  // to its caller.
  native::AndroidDevice::current().javaMethods.erase("requestOrvexSdkLogout");
  EXPECT_THROW(sdk->Logout({}), native::AndroidBridgeError);
  // The second way to fail: the GetCii method is still there, but calls on the activity are made
  // to break.
  native::AndroidDevice::current().failActivityCalls = true;
  EXPECT_THROW(sdk->GetCii(), native::AndroidBridgeError);
}

TEST_F(AndroidBackEnd, NoCurrentActivityRaisesABridgeError) {
  native::AndroidDevice::current().hasActivity = false;
  // The back end was set up while an activity existed, so it is initialised again to notice that
  // there is none. The error then appears at the first use, not here.
  android->OnInitAndroidClzz();
  EXPECT_THROW(sdk->Login({}, {}), native::AndroidBridgeError);
  EXPECT_THROW(android->GetChannelName(), native::AndroidBridgeError);
}

// What a handler was called with.
struct Heard {
  // Tells a handler called with code 0 from one that was not called, since code starts at 0 too.
  int calls = 0;
  int code = 0;
  UserInfoPtr user;
  PaymentOrderPtr order;
  Text shareType;
  Text msg;
};

class AndroidMessages : public AndroidBackEnd {
 protected:
  // Fills the slots used by the message tests, all writing into the one heard record. Some codes
  // are shifted to tell slots apart: 100 marks the protocol click, 200 the OAID answer, and
  // account switching adds 1000, so a switch failure of -1 is heard as 999 and a cancel of -2 as
  // 998. A switch message landing in the login slot would therefore show by its code.
  void SetUp() override {
    AndroidBackEnd::SetUp();
    auto result = [this](auto code, Text m) { note(static_cast<int>(code), nullptr, nullptr, {}, m); };
    sdk->InitWithOrvexSDK({"1", "k"}, result);
    sdk->SdkProtocolAgree([this] { note(100, nullptr, nullptr, {}, {}); });
    sdk->Login([this](R c, UserInfoPtr u, Text m) { note(static_cast<int>(c), u, nullptr, {}, m); },
               [this](R c, UserInfoPtr u, Text m) { note(1000 + static_cast<int>(c), u, nullptr, {}, m); });
    sdk->Logout(result);
    sdk->SDKLoginInvalid(result);
    sdk->Pay({}, {}, [this](R c, PaymentOrderPtr o, Text m) { note(static_cast<int>(c), nullptr, o, {}, m); });
    sdk->Share({}, [this](R c, Text type, Text m) { note(static_cast<int>(c), nullptr, nullptr, type, m); });
    sdk->OpenBrowser("x", result);
    sdk->AccountCancellation(result);
    sdk->AccountUnCancellation(result);
    android->AddExitListener(result);
    android->ShowAdVideo("v", result);
    android->GetOAID([this](Text oaid) { note(200, nullptr, nullptr, {}, oaid); });
  }
  void note(int code, UserInfoPtr user, PaymentOrderPtr order, Text shareType, Text msg) {
    ++heard.calls;
    heard.code = code;
    heard.user = std::move(user);
    heard.order = std::move(order);
    heard.shareType = std::move(shareType);
    heard.msg = std::move(msg);
  }
  Heard heard;
};

TEST_F(AndroidMessages, EachMessageCallsItsSlotWithItsCodeAndTexts) {
  struct Case {
    const char* method;
    const char* text;
    int code;
    Text msg;
    Text shareType = std::nullopt;
  };
  // Texts come from three places: some slots get a fixed phrase, some the "msg" field, and the
  // account deletion ones the raw text. That is why "kept raw", which is no JSON, passes through
  // without an error line. A missing "msg" gives "" for onExitFailure, whereas onShareCancelAction
  // puts a fixed phrase there and onLogoutSuccess passes no message at all.
  const Case cases[] = {
      {"onInitSuccess", "", 0, "初始化成功"},
      {"onInitFaliure", R"({"msg":"bad key"})", -1, "bad key"},
      {"onLoginCancel", "", -2, "取消登陆"},
      {"onLoginFailed", R"({"msg":"no"})", -1, "no"},
      {"onLogonInvalid", R"({"msg":"kicked"})", 0, "kicked"},
      {"onSwtichAccountFaliure", R"({"msg":"f"})", 999, "f"},
      {"onSwitchAccountCancel", "", 998, "取消切换账号"},
      {"onLogoutSuccess", "", 0, std::nullopt},
      {"onLogoutFailure", R"({"msg":"lf"})", -1, "lf"},
      {"onExitSuccess", R"({"msg":"bye"})", 0, "bye"},
      {"onExitFailure", R"({})", -1, ""},
      {"onPayFailed", R"({"msg":"declined"})", -1, "declined"},
      {"onPayCancel", R"({"msg":"c"})", -2, "c"},
      {"onShareSuccessdAction", R"({"shareType":"qq"})", 0, "分享成功", "qq"},
      {"onShareFailedAction", R"({"shareType":"wx","msg":"m"})", -1, "m", "wx"},
      {"onShareCancelAction", R"({})", -2, "分享取消", ""},
      {"onClickProtocol", "{}", 100, std::nullopt},
      {"onAdClickedAction", "{}", 0, "视频点击回调"},
      {"onAdClosedAction", "{}", 1, "视频关闭回调"},
      {"onAdPlayCompleteAction", "{}", 2, "视频播放完成回调"},
      {"onAdPlayFailedAction", R"({"msg":"nofill"})", 3, "nofill"},
      {"onGetOAIDResultAction", R"({"oaid":"A-1"})", 200, "A-1"},
      {"onGetOAIDResultAction", R"({})", 200, ""},
      {"onOpenBrowserSucccess", R"({"msg":"o"})", 0, "o"},
      {"onOpenBrowserFailed", R"({"msg":"x"})", -1, "x"},
      {"onAccountUnCancellationSuccess", R"({"msg":"u"})", 0, "u"},
      {"onAccountUnCancellationFail", R"({"msg":"uf"})", -1, "uf"},
      {"onAccountDeleteationSuccess", R"({"msg":"gone"})", 0, R"({"msg":"gone"})"},
      {"onAccountDeleteationCancel", "kept raw", -2, "kept raw"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.method);
    heard = {};
    deliver(kObject, c.method, c.text);
    ASSERT_EQ(heard.calls, 1);
    EXPECT_EQ(heard.code, c.code);
    EXPECT_EQ(heard.msg, c.msg);
    EXPECT_EQ(heard.shareType, c.shareType);
    EXPECT_EQ(heard.user, nullptr);
  }
  // Messages that do not need their text, such as onInitSuccess with "", must not complain about
  // it.
  EXPECT_EQ(log.count(engine::LogType::Error), 0u);
}

TEST_F(AndroidMessages, LoginAndSwitchSuccessFillTheEightFields) {
  // Values of other JSON types are turned into text: true becomes "true", 12345 becomes "12345"
  // and null becomes the four letters "null", not a missing value.
  deliver(kObject, "onLoginSuccess",
          R"({"plat":"android","channelToken":"ct","extendParams":"ep","isFristLogin":true,"serverMessage":"sm",)"
          R"("accessToken":"at","sdkUserId":12345,"userName":null})");
  ASSERT_EQ(heard.calls, 1);
  EXPECT_EQ(heard.code, 0);
  EXPECT_EQ(heard.msg, Text("登陆成功"));
  ASSERT_NE(heard.user, nullptr);
  const OrvexUserInfo& u = *heard.user;
  EXPECT_EQ(u.plat, Text("android"));
  EXPECT_EQ(u.channelToken, Text("ct"));
  EXPECT_EQ(u.extendParams, Text("ep"));
  EXPECT_EQ(u.isFristLogin, Text("true"));
  EXPECT_EQ(u.serverMessage, Text("sm"));
  EXPECT_EQ(u.accessToken, Text("at"));
  EXPECT_EQ(u.sdkUserId, Text("12345"));
  EXPECT_EQ(u.userName, Text("null"));
  // Not among the eight fields filled from the message, so it stays missing, unlike "plat" below,
  // which gives "" when the message lacks it.
  EXPECT_EQ(u.accessCode, std::nullopt);

  deliver(kObject, "onSwitchAccountSuccess", R"({"accessToken":"secret-at","userName":"B","ext":{"a": [1, 2]}})");
  EXPECT_EQ(heard.code, 1000);
  EXPECT_EQ(heard.msg, std::nullopt);
  ASSERT_NE(heard.user, nullptr);
  EXPECT_EQ(heard.user->plat, Text(""));  // no "plat"
  EXPECT_EQ(heard.user->userName, Text("B"));
  // The message is logged by method name, but the access token in its text must stay out of the
  // log. The nested "ext" object does not stop the other fields from being read.
  EXPECT_TRUE(log.contains("onSwitchAccountSuccess:"));
  expectNoSecretLogged({"secret-at"});

  deliver(kObject, "onPaySuccess", R"({"sdkOrderId":"S1","cpOrderId":"C1","extraParams":"E"})");
  ASSERT_NE(heard.order, nullptr);
  // The message has no "plat", so the back end fills this in itself.
  EXPECT_EQ(heard.order->plat, Text("android"));
  EXPECT_EQ(heard.order->sdkOrderId, Text("S1"));
  EXPECT_EQ(heard.order->cpOrderId, Text("C1"));
  EXPECT_EQ(heard.order->extraParams, Text("E"));
  EXPECT_EQ(heard.order->currency, std::nullopt);
}

TEST_F(AndroidMessages, TextThatIsNoJsonObjectCallsNothingAndLogsNoText) {
  struct Case {
    const char* text;
    bool calls;
  };
  // "[]" reads as JSON but is no object: the protocol handler is not called.
  const Case cases[] = {{"{}", true}, {"[]", false}, {"x", false}, {"", false}, {R"({"a":"secret-x)", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    heard = {};
    log.clear();
    deliver(kObject, "onClickProtocol", c.text);
    EXPECT_EQ(heard.calls, c.calls ? 1 : 0);
    EXPECT_EQ(log.count(engine::LogType::Error), c.calls ? 0u : 1u);
    if (!c.calls) {
      EXPECT_TRUE(log.contains("onClickProtocol"));
    }
    // The cut-off row holds "secret-x" in a text that cannot be parsed; the error line may name
    // the method but not quote the text.
    expectNoSecretLogged({"secret-x"});
  }
}

TEST_F(AndroidMessages, SlotsKeepTheNewestHandlerAndRemoveExitEmptiesTheSlot) {
  int first = 0, second = 0;
  sdk->Login([&](R, UserInfoPtr, Text) { ++first; }, {});
  // Overwrites the slot rather than adding to it, so one onLoginCancel reaches second alone.
  sdk->Login([&](R, UserInfoPtr, Text) { ++second; }, {});
  deliver(kObject, "onLoginCancel", "");
  EXPECT_EQ(first, 0);
  EXPECT_EQ(second, 1);

  android->RemoveExitListener([](R, Text) {});  // any handler: the slot empties
  heard = {};
  deliver(kObject, "onExitSuccess", R"({"msg":"bye"})");
  EXPECT_EQ(heard.calls, 0);
  EXPECT_EQ(log.count(engine::LogType::Error), 0u);  // an empty slot drops without a line
}

// Calling a stored function that is overwritten while it runs would destroy its captures under it.
// The outer handler still pushes "first" after the exchange, so the call has to work on a copy or
// otherwise keep the old function alive. The second message then reaches the new handler, which
// gives first, second.
TEST_F(AndroidMessages, AHandlerThatReplacesItsSlotWhileRunningFinishesSafely) {
  std::vector<std::string> order;
  sdk->Login(
      [&](R, UserInfoPtr, Text) {
        std::string big(1000, 'x');  // captured state the replaced handler must not lose
        sdk->Login([&order, big](R, UserInfoPtr, Text) { order.push_back("second"); }, {});
        order.push_back("first");
      },
      {});
  deliver(kObject, "onLoginCancel", "");
  deliver(kObject, "onLoginCancel", "");
  EXPECT_EQ(order, (std::vector<std::string>{"first", "second"}));
}

TEST_F(AndroidMessages, AMulticastHandlerCallsItsTargetsInOrder) {
  std::vector<int> order;
  OrvexLogoutDelegateProxy::LogutDelegateProxy handler([&](R, Text) { order.push_back(1); });
  // Appends a target behind the existing one, so a single message runs both, oldest first.
  handler += [&](R, Text) { order.push_back(2); };
  sdk->Logout(handler);
  deliver(kObject, "onLogoutSuccess", "");
  EXPECT_EQ(order, (std::vector<int>{1, 2}));
}

// The name is not handled on Android, so it ends in one error line and calls no handler.
TEST_F(AndroidMessages, iOSOnlyMessagesReachTheUnknownMethodLine) {
  heard = {};
  deliver(kObject, "onReLoginFromInvalid", R"({"msg":"m"})");
  EXPECT_EQ(heard.calls, 0);
  EXPECT_EQ(log.count(engine::LogType::Error), 1u);
}

class AndroidTraces : public AndroidBackEnd {};

TEST_F(AndroidTraces, DebugTracesAreWrittenByteForByteAndHoldNoSecret) {
  sdk->SetDebug(true);
  // Drops lines written while starting up, so the list below begins with InitWithOrvexSDK.
  log.clear();
  sdk->InitWithOrvexSDK({"1001", "product-secret"}, {});
  sdk->CreateNewRole(sampleRole());
  // extraParams is missing here and traced as empty text, like content and imgPath of the share.
  OrvexPaymentParameters pay{"g1", std::nullopt, "cp7", "http://cb"};
  sdk->Pay(pay, sampleRole(), {});
  OrvexShareInfo share;
  share.title = "T";
  share.url = "U";
  share.shareTo = SharePlatform::QQ;
  sdk->Share(share, {});
  sdk->CpKickOffCallBackWithResult("r");
  native::AndroidDevice::current().javaMethods["requestOrvexSdkGetProtocolResult"].answer = [](auto&) {
    return native::JavaResult(Text("1"));
  };
  sdk->GetProtocolResult();
  // The product key has no line of its own after orvexProductId. Role creation traces nine role
  // fields and payment just the first four of them, so a field added to either trace has to be
  // added here in the same place.
  const std::vector<std::string> expected = {
      " ===========> InitWithOrvexSDK <=========",
      " ===========> orvexProductId :1001 <=========",
      " ===========> OrvexSDKRoleRegisterWithGameRoleInfo <=========",
      " ===========> serverId :s1 <=========",
      " ===========> serverName :Harbor <=========",
      " ===========> roleId :r9 <=========",
      " ===========> roleName :Ann <=========",
      " ===========> level :10 <=========",
      " ===========> vipLevel :2 <=========",
      " ===========> gold1 :100 <=========",
      " ===========> gold2 :200 <=========",
      " ===========> sumPay :30 <=========",
      " ===========> OrvexSDKIapPurchaseWithData <=========",
      " ===========> serverId :s1 <=========",
      " ===========> serverName :Harbor <=========",
      " ===========> roleId :r9 <=========",
      " ===========> roleName :Ann <=========",
      " ===========> goodsId :g1 <=========",
      " ===========> extraParams : <=========",
      " ===========> cpOrder :cp7 <=========",
      " ===========> callbackUrl :http://cb <=========",
      " ===========> OrvexSDKShare <=========",
      " ===========> title :T <=========",
      " ===========> content : <=========",
      " ===========> imgPath : <=========",
      " ===========> url :U <=========",
      " ===========> shareTo :QQ <=========",
      " ===========> OrvexSDKCpKickOffCallBackWithResult <=========",
      " ===========> exit :r <=========",
      " ===========> OrvexSDKGetProtocolResult <=========",
      " ===========> result :1 <=========",
  };
  EXPECT_EQ(log.texts(engine::LogType::Info), expected);
  expectNoSecretLogged({"product-secret"});
  // The key still goes to the native side.
  EXPECT_EQ(textArg(calls()[0], 1), Text("product-secret"));
}

TEST_F(AndroidTraces, WithoutDebugNothingIsTraced) {
  log.clear();
  sdk->CreateNewRole(sampleRole());
  sdk->InitWithOrvexSDK({"1001", "k"}, {});
  // Counts lines of all kinds, so an error or a stray trace would fail it too.
  EXPECT_EQ(log.entries().size(), 0u);
}

}  // namespace
}  // namespace harbor::sdk
