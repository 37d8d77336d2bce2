#include "sdk/orvex_bindings.h"

#include <gtest/gtest.h>

#include <thread>

#include "platform/script/binding.h"
#include "sdk/orvex_fixture.h"
#include "support/script_run.h"

namespace harbor::sdk {
namespace {

// Stands in for the glue: hands a script function to the facade as its login handler.
struct GlueProbe {};

class OrvexBindings : public OrvexFixture {
 protected:
  void SetUp() override {
    OrvexFixture::SetUp();
    start(engine::RuntimePlatform::Android);
    bindOrvexSDK(domain);
    registerOrvexProtocolAgreeConverter(domain.delegateManager());
    registerOrvexDelegates(domain.delegateManager());
    script::bindClass<GlueProbe>(domain, "GlueProbe")
        .staticMethod("Login", [](OrvexLoginDelegateProxy::LoginDelegateProxy login) {
          OrvexSDK::Instance()->Login(std::move(login), {});
        }, {"login"})
        .staticMethod("Agree", [](OrvexInitDelegateProxy::ProtocolAgree agree) {
          OrvexSDK::Instance()->SdkProtocolAgree(std::move(agree));
        }, {"agree"});
  }
  void TearDown() override {
    ReleaseHandlerSlots();  // before the interpreter closes, as the host does
    OrvexFixture::TearDown();
  }
  std::string global(const char* name) { return testing::globalText(domain, name); }

  script::Domain domain;
};

TEST_F(OrvexBindings, ScriptsReachTheFacadeTheChannelQueriesAndTheUserFields) {
  auto& methods = native::AndroidDevice::current().javaMethods;
  methods["requestOrvexSdkGetChannelId"].answer = [](auto&) { return native::JavaResult(std::int32_t{12}); };
  methods["requestOrvexSdkGetChannelName"].answer = [](auto&) { return native::JavaResult(Text("harbor")); };
  ASSERT_TRUE(domain.run(
      "local sdk = host.OrvexSDK.Instance()\n"
      "local android = sdk:AndroidExtra()\n"
      "id = tostring(android:GetChannelId())\n"
      "name = android:GetChannelName()\n"));
  EXPECT_EQ(global("id"), "12");
  EXPECT_EQ(global("name"), "harbor");
}

TEST_F(OrvexBindings, AScriptHandlerHearsWorkerThreadResultsInOrder) {
  ASSERT_TRUE(domain.run(
      "got = ''\n"
      "host.GlueProbe.Login(function(code, user, msg)\n"
      "  got = got .. code .. ':' .. tostring(user and user.userName) .. ':' .. msg .. ';'\n"
      "  if user then user.plat = 'set by script'; last = user end\n"
      "end)\n"
      "agreed = 'no'\n"
      "host.GlueProbe.Agree(function() agreed = 'yes' end)\n"));
  std::thread native([] {
    native::postNativeMessage("OrvexAndroidPlatform", "onLoginSuccess", R"({"userName":"Ann","plat":"android"})");
    native::postNativeMessage("OrvexAndroidPlatform", "onLoginCancel", "");
    native::postNativeMessage("OrvexAndroidPlatform", "onClickProtocol", "{}");
  });
  native.join();
  world.step();
  EXPECT_EQ(global("got"), "0:Ann:登陆成功;-2:nil:取消登陆;");
  EXPECT_EQ(global("agreed"), "yes");
  ASSERT_TRUE(domain.run("plat = last.plat"));
  EXPECT_EQ(global("plat"), "set by script");
}

TEST_F(OrvexBindings, BridgeErrorsBecomeLuaErrors) {
  native::AndroidDevice::current().javaMethods.erase("requestOrvexSdkGetChannelId");
  EXPECT_FALSE(domain.run("host.OrvexSDK.Instance():AndroidExtra():GetChannelId()"));
  ASSERT_TRUE(domain.run("ok, err = pcall(function() return host.OrvexSDK.Instance():AndroidExtra():GetChannelId() end)\n"
                         "err = tostring(err)"));
  EXPECT_NE(global("err").find("NoSuchMethodError"), std::string::npos);
}

TEST_F(OrvexBindings, RegistersTheFourSignaturesAndFourteenConverters) {
  script::DelegateManager manager;
  registerOrvexProtocolAgreeConverter(manager);
  registerOrvexDelegates(manager);
  EXPECT_EQ(manager.signatures().size(), 4u);
  EXPECT_EQ(manager.converterRegistrations(), 14u);
  EXPECT_TRUE(manager.hasConverter<OrvexShareDelegateProxy::ShareDelegateProxy>());
  EXPECT_TRUE(manager.hasConverter<OrvexAndroidOaidDelegateProxy::OaidDelegateProxy>());
}

TEST(OrvexBindingsLifetime, SlotsHoldingScriptHandlersReleaseSafelyAfterTheInterpreterCloses) {
  testing::VirtualWorld world;
  engine::Application::setPlatform(engine::RuntimePlatform::Editor);
  {
    script::Domain domain;
    bindOrvexSDK(domain);
    registerOrvexDelegates(domain.delegateManager());
    script::bindClass<GlueProbe>(domain, "GlueProbe")
        .staticMethod("Login", [](OrvexLoginDelegateProxy::LoginDelegateProxy login) {
          OrvexLoginDelegateProxy::ONLoginDelegateProxy = std::move(login);
        }, {"login"});
    ASSERT_TRUE(domain.run("host.GlueProbe.Login(function() end)"));
    ASSERT_TRUE(static_cast<bool>(OrvexLoginDelegateProxy::ONLoginDelegateProxy));
  }
  ReleaseHandlerSlots();
  EXPECT_FALSE(static_cast<bool>(OrvexLoginDelegateProxy::ONLoginDelegateProxy));
  engine::Application::reset();
}

}  // namespace
}  // namespace harbor::sdk
