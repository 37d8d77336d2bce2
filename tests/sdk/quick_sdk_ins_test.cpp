#include "sdk/quick_sdk_ins.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <stdexcept>
#include <string>

#include "platform/engine/application.h"
#include "platform/engine/console_log.h"
#include "platform/engine/input.h"
#include "platform/script/domain.h"
#include "scripthost/il_script_binder.h"
#include "support/recording_scripts.h"
#include "support/virtual_world.h"

namespace harbor::scripthost {
struct ILScriptBinderTestAccess {
  static void reset() { ILScriptBinder::reset(); }
};
}  // namespace harbor::scripthost

namespace harbor::sdk {
namespace {

using native::QuickSDK;
using native::QuickText;
using scripthost::ILScriptBinder;

class QuickGlue : public ::testing::Test {
 protected:
  void SetUp() override {
    QuickSDK::reset();
    engine::Input::reset();
    scripthost::ILScriptBinderTestAccess::reset();
    domain = std::make_shared<script::Domain>();
    ASSERT_TRUE(domain->loadPack(testing::recordingScripts(), "pack"));
    ASSERT_TRUE(ILScriptBinder::Bind(domain));
    glue = &world.createObject("QuickSDK")->addComponent<QuickSDKIns>();
    world.step();
  }
  void TearDown() override {
    scripthost::ILScriptBinderTestAccess::reset();
    QuickSDK::reset();
    engine::Input::reset();
    engine::Application::reset();
  }
  std::string taken() { return *ILScriptBinder::InvokeStatic("Recorder", "Take").result.get<std::string>(); }
  const QuickSDK::Call& last() { return QuickSDK::getInstance().calls.back(); }

  testing::VirtualWorld world;
  engine::LogCapture log;
  std::shared_ptr<script::Domain> domain;
  QuickSDKIns* glue = nullptr;
};

TEST_F(QuickGlue, StartRegistersTheListenerThenInitialises) {
  auto& calls = QuickSDK::getInstance().calls;
  ASSERT_GE(calls.size(), 2u);
  EXPECT_EQ(calls[0].method, "setListener");
  EXPECT_EQ(calls[1].method, "init");
  EXPECT_EQ(QuickSDK::getInstance().listener(), glue);
  EXPECT_TRUE(log.contains("QuickSDKIns::Start QuickSDK.getInstance().init()"));
  EXPECT_EQ(glue->GetGameID(), "6");
}

TEST_F(QuickGlue, PayFillsTheOrderAndTheRoleWithoutDefaults) {
  glue->onPay(R"({"productId":"g1","subject":"Gems","customInfo":"ci","price":"12.5","orderId":"o1",)"
              R"("diamond":"9","roleId":"r1","roleLevel":3,"roleName":"Ann","guildName":"G","serverId":"s",)"
              R"("serverName":"S","vipLevel":"2","fightPower":"77"})");
  ASSERT_EQ(last().method, "pay");
  const native::OrderInfo& o = *last().order;
  EXPECT_EQ(o.goodsID, QuickText("g1"));
  EXPECT_EQ(o.goodsName, QuickText("Gems"));
  EXPECT_EQ(o.goodsDesc, QuickText("Gems"));
  EXPECT_EQ(o.extrasParams, QuickText("ci"));
  EXPECT_EQ(o.amount, 12.5);
  EXPECT_EQ(o.price, 12.5);
  EXPECT_EQ(o.cpOrderID, QuickText("o1"));
  EXPECT_EQ(o.quantifier, QuickText("个"));
  EXPECT_EQ(o.count, 1);
  EXPECT_EQ(o.callbackUrl, QuickText(""));
  const native::GameRoleInfo& r = *last().role;
  EXPECT_EQ(r.gameRoleBalance, QuickText("9"));
  EXPECT_EQ(r.gameRoleLevel, QuickText("3"));
  EXPECT_EQ(r.partyName, QuickText("G"));
  EXPECT_EQ(r.roleCreateTime, QuickText(""));
  EXPECT_EQ(r.gameRolePower, std::nullopt);  // not read for a payment, and no defaults
  EXPECT_EQ(r.friendlist, std::nullopt);
}

TEST_F(QuickGlue, PriceIsAWholeFiniteDecimalOrNothingReachesTheSdk) {
  struct Case {
    const char* price;  // the member as JSON text; "" for no member
    bool ok;
    double value;
  };
  const Case cases[] = {
      {R"("12.5")", true, 12.5}, {R"("1e2")", true, 100}, {"12.5", true, 12.5}, {"", false, 0},
      {R"("abc")", false, 0},    {R"("NaN")", false, 0},  {R"("1,5")", false, 0}, {R"("")", false, 0},
      {R"(" 3")", false, 0},     {R"("inf")", false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.price);
    QuickSDK::getInstance().calls.clear();
    std::string json = std::string("{\"productId\":\"g\"") + (*c.price ? std::string(",\"price\":") + c.price : "") + "}";
    if (c.ok) {
      glue->onPay(json);
      ASSERT_EQ(QuickSDK::getInstance().calls.size(), 1u);
      EXPECT_EQ(last().order->price, c.value);
    } else {
      EXPECT_THROW(glue->onPay(json), std::invalid_argument);
      EXPECT_TRUE(QuickSDK::getInstance().calls.empty());
    }
  }
}

TEST_F(QuickGlue, RoleReportsApplyDefaultsAndOnlyCreateReadsCreateTime) {
  const std::string json = R"({"roleId":"r1","createTime":"1700","profession":"mage","fightPower":"",)"
                           R"("guildId":"g7","guildPos":"2"})";
  struct Case {
    const char* name;
    std::function<void(QuickSDKIns&, const std::string&)> op;
    const char* createTime;
    const char* line;
  };
  const Case cases[] = {
      {"createRole", [](QuickSDKIns& q, const std::string& j) { q.onCreatRole(j); }, "1700",
       "Create Role ---------> start <----------- jsonStr={"},
      {"enterGame", [](QuickSDKIns& q, const std::string& j) { q.onEnterGame(j); }, "1",
       "Enter Game ---------> start <-----------jsonStr={"},
      {"updateRole", [](QuickSDKIns& q, const std::string& j) { q.onUpdateRoleInfo(j); }, "1",
       "Level Up ---------> start <-----------"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    log.clear();
    c.op(*glue, json);
    ASSERT_EQ(last().method, c.name);
    const native::GameRoleInfo& r = *last().role;
    EXPECT_EQ(r.roleCreateTime, QuickText(c.createTime));
    EXPECT_EQ(r.gameRoleGender, QuickText("mage"));
    EXPECT_EQ(r.profession, QuickText("mage"));
    EXPECT_EQ(r.gameRolePower, QuickText("1"));  // "" is replaced too
    EXPECT_EQ(r.partyId, QuickText("g7"));
    EXPECT_EQ(r.partyRoleId, QuickText("2"));
    EXPECT_EQ(r.partyRoleName, QuickText("default"));
    EXPECT_EQ(r.professionId, QuickText("1"));
    EXPECT_EQ(r.friendlist, QuickText("default"));
    EXPECT_EQ(r.serverName, std::nullopt);
    EXPECT_TRUE(log.contains(std::string("gameRoleInfo.roleCreateTime=") + c.createTime));
    EXPECT_TRUE(log.contains(c.line));
  }
  EXPECT_THROW(glue->onEnterGame("[]"), std::invalid_argument);
}

TEST_F(QuickGlue, ListenerResultsReachTheScriptType) {
  struct Case {
    const char* name;
    std::function<void()> call;
    const char* script;
  };
  const Case cases[] = {
      {"init", [&] { glue->onInitSuccess(); }, "InitSuccess()"},
      {"init failed", [&] { glue->onInitFailed({"no net"}); }, R"(InitFail("no net"))"},
      {"login", [&] { glue->onLoginSuccess({"u1", "Ann", "tok-secret"}); }, R"(LoginSuccess("Ann", "u1", "tok-secret"))"},
      {"switch", [&] { glue->onSwitchAccountSuccess({"u2", std::nullopt, "t"}); }, R"(SwitchAccountSuccess(nil, "u2", "t"))"},
      {"login failed", [&] { glue->onLoginFailed({"bad"}); }, R"(LoginFail("bad"))"},
      {"logout", [&] { glue->onLogoutSuccess(); }, "LogoutSuccess()"},
      {"paid", [&] { glue->onPaySuccess({}); }, "PayResult(0)"},
      {"pay failed", [&] { glue->onPayFailed({}); }, "PayResult(1)"},
      {"pay cancel", [&] { glue->onPayCancel({}); }, "PayResult(2)"},
      {"silent", [&] {
         glue->onSucceed("x");
         glue->onFailed("x");
         glue->onCallbackSuccess("x");
         glue->onCallbackFaild("x");
         glue->onPrivaceAgree();
         glue->onPrivaceRefuse();
       }, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    c.call();
    EXPECT_EQ(taken(), c.script);
  }
  EXPECT_TRUE(log.contains("QuickSDKIns::onLoginFailed errmsg=bad"));
  EXPECT_TRUE(log.contains("QuickSDKIns::onLogoutSuccess "));
  for (const engine::LogEntry& e : log.entries()) EXPECT_EQ(e.text.find("tok-secret"), std::string::npos) << e.text;
}

TEST_F(QuickGlue, EscapeExitsThroughTheSdkAndQuits) {
  QuickSDK::getInstance().calls.clear();
  engine::Input::setKey(engine::KeyCode::Escape, true);
  world.step();
  world.step();  // held, not pressed again
  std::vector<std::string> methods;
  for (const auto& c : QuickSDK::getInstance().calls) methods.push_back(c.method);
  EXPECT_EQ(methods, (std::vector<std::string>{"isChannelHasExitDialog", "exit"}));
  EXPECT_FALSE(engine::Application::quitRequested());
  QuickSDK::getInstance().listener()->onExitSuccess();
  EXPECT_EQ(last().method, "exitGame");
  EXPECT_TRUE(engine::Application::quitRequested());
}

}  // namespace
}  // namespace harbor::sdk
