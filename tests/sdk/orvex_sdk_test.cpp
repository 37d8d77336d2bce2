#include "sdk/orvex_sdk.h"

#include <gtest/gtest.h>

#include <thread>

#include "platform/engine/device.h"
#include "platform/engine/main_thread.h"
#include "sdk/orvex_fixture.h"

namespace harbor::sdk {
namespace {

using R = OrvexSDKResult;
using engine::RuntimePlatform;

class Facade : public OrvexFixture {};

TEST_F(Facade, StartUpMakesTheNamedObjectsAndOnlyTheRunningPlatformsBackEnd) {
  struct Case {
    RuntimePlatform platform;
    bool ios, android;
  };
  const Case cases[] = {{RuntimePlatform::Android, false, true},
                        {RuntimePlatform::IPhone, true, false},
                        {RuntimePlatform::Editor, false, false},
                        {RuntimePlatform::LinuxPlayer, false, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.platform));
    resetPlugin();
    start(c.platform);
    OrvexSDK* sdk = OrvexSDK::Instance();
    ASSERT_NE(sdk, nullptr);
    EXPECT_EQ(sdk->sceneObject().name(), "OrvexSDK");
    EXPECT_TRUE(sdk->sceneObject().survivesSceneLoad());
    EXPECT_EQ(OrvexSDKImp::Instance()->sceneObject().name(), "OrvexSDKImp");
    EXPECT_EQ(sdk->iOSExtra() != nullptr, c.ios);
    EXPECT_EQ(sdk->AndroidExtra() != nullptr, c.android);
    if (c.android) {
      EXPECT_EQ(sdk->AndroidExtra()->sceneObject().name(), "OrvexAndroidPlatform");
      EXPECT_TRUE(sdk->AndroidExtra()->sceneObject().survivesSceneLoad());
    }
    if (c.ios) {
      EXPECT_EQ(sdk->iOSExtra()->sceneObject().name(), "OrvexiOSPlatform");
    }
    // A second run keeps the first back end (and its message target).
    auto* before = sdk->AndroidExtra();
    OrvexSDKImp::Instance()->OnInitListener();
    EXPECT_EQ(sdk->AndroidExtra(), before);
    EXPECT_EQ(world->find("OrvexAndroidPlatform") ? 1 : 0, c.android ? 1 : 0);
    world->loadScene();
    EXPECT_EQ(OrvexSDK::Instance(), sdk);
    for (auto* o : world->roots()) engine::destroyImmediate(o);
    world.step();
  }
}

TEST_F(Facade, OffThePhonesHandlersAreStoredAndNothingElseHappens) {
  for (RuntimePlatform platform : {RuntimePlatform::Editor, RuntimePlatform::LinuxPlayer}) {
    SCOPED_TRACE(static_cast<int>(platform));
    resetPlugin();
    start(platform);
    OrvexSDK* sdk = OrvexSDK::Instance();
    int loginCalls = 0;
    sdk->Login([&](R, UserInfoPtr, Text) { ++loginCalls; }, [&](R, UserInfoPtr, Text) { ++loginCalls; });
    EXPECT_TRUE(static_cast<bool>(OrvexLoginDelegateProxy::ONLoginDelegateProxy));
    EXPECT_TRUE(static_cast<bool>(OrvexSwitchAccDelegateProxy::ONSwitchAccDelegateProxy));
    sdk->Pay({}, {}, [](R, PaymentOrderPtr, Text) {});
    sdk->SetDisableEvent({{MARKET_EVENT::MARKET_ALL, true}});
    EXPECT_EQ(sdk->GetProtocolResult(), Text(""));
    EXPECT_EQ(sdk->GetCii(), 0);
    EXPECT_EQ(loginCalls, 0);
    EXPECT_TRUE(static_cast<bool>(OrvexPayDelegateProxy::ONPayDelegateProxy));
    EXPECT_TRUE(calls().empty());
    EXPECT_EQ(log.count(engine::LogType::Error), 0u);
    for (auto* o : world->roots()) engine::destroyImmediate(o);
    world.step();
  }
}

TEST_F(Facade, AMissingBackEndGivesOneErrorLineNotANullUse) {
  engine::Application::setPlatform(RuntimePlatform::Android);  // the hook never ran
  OrvexSDK* sdk = OrvexSDK::Instance();
  ASSERT_NE(sdk, nullptr);
  sdk->Logout([](R, Text) {});
  EXPECT_EQ(log.count(engine::LogType::Error), 1u);
  EXPECT_TRUE(static_cast<bool>(OrvexLogoutDelegateProxy::ONLogutDelegateProxy));
  EXPECT_EQ(sdk->GetProtocolResult(), Text(""));
  EXPECT_EQ(sdk->GetCii(), 0);
  EXPECT_EQ(log.count(engine::LogType::Error), 3u);

  // Destroyed back ends read as missing too.
  engine::runLoadHooks();
  ASSERT_NE(sdk->AndroidExtra(), nullptr);
  OrvexSDKImp::Instance()->OnSingletonDestroy();
  world.step();
  EXPECT_EQ(world->find("OrvexAndroidPlatform")->getComponent<OrvexAndroidPlatform>(), nullptr);
  EXPECT_EQ(sdk->AndroidExtra(), nullptr);
  log.clear();
  sdk->SwitchAccount();
  EXPECT_EQ(log.count(engine::LogType::Error), 1u);
  EXPECT_TRUE(calls().empty());
}

TEST_F(Facade, SetDebugReachesEveryExistingBackEndOnAnyPlatform) {
  start(RuntimePlatform::Android);
  OrvexSDKImp* imp = OrvexSDKImp::Instance();
  auto ios = world.createObject("OrvexiOSPlatform");
  imp->_orvexiOSPlatform = &ios->addComponent<OrvexiOSPlatform>();
  engine::Application::setPlatform(RuntimePlatform::Editor);
  OrvexSDK::Instance()->SetDebug(true);
  EXPECT_TRUE(imp->IsDebug());
  EXPECT_TRUE(imp->_orvexiOSPlatform->IsDebug());
  EXPECT_TRUE(imp->_orvexAndroidPlatform->IsDebug());
  // On iOS the market switches go nowhere, even with an Android back end present.
  engine::Application::setPlatform(RuntimePlatform::IPhone);
  OrvexSDK::Instance()->SetDisableEvent({});
  OrvexSDK::Instance()->SDKLoginInvalid([](OrvexSDKLoginInvalidResult, Text) {});
  EXPECT_TRUE(calls().empty());
}

TEST_F(Facade, WithoutAnImplementationObjectEachOperationWarnsAndDoesNothing) {
  start(RuntimePlatform::Android);
  OrvexSDK* sdk = OrvexSDK::Instance();
  engine::SendApplicationQuit();
  EXPECT_EQ(OrvexSDKImp::Instance(), nullptr);
  EXPECT_EQ(OrvexSDK::Instance(), nullptr);
  EXPECT_TRUE(OrvexSDKImp::IsApplicationQuit());
  log.clear();
  calls().clear();
  // The facade object itself is still reachable by a caller that kept it for this frame.
  sdk->Login({}, {});
  EXPECT_EQ(sdk->GetCii(), 0);
  EXPECT_EQ(sdk->AndroidExtra(), nullptr);
  EXPECT_EQ(log.count(engine::LogType::Warning), 3u);
  EXPECT_TRUE(calls().empty());
  world.step();
  EXPECT_EQ(OrvexSDK::Instance(), nullptr);  // nothing recreates it
}

TEST_F(Facade, OutsidePlayModeThereIsNoInstance) {
  engine::Application::setPlaying(false);
  EXPECT_EQ(OrvexSDK::Instance(), nullptr);
  EXPECT_EQ(world->roots().size(), 0u);
}

TEST_F(Facade, MarketBundleMapNamesEveryEvent) {
  start(RuntimePlatform::Editor);
  const auto& map = OrvexSDKImp::Instance()->marketBundleMap;
  ASSERT_EQ(map.size(), 10u);
  EXPECT_EQ(*map.find(MARKET_EVENT::MARKET_ALL), "MARKET_ALL");
  EXPECT_EQ(*map.find(MARKET_EVENT::MARKET_LOGOUT_SUCCESS), "MARKET_LOGOUT_SUCCESS");
  EXPECT_EQ(*map.find(MARKET_EVENT::MARKET_BEFORE_PAY), "MARKET_BEFORE_PAY");
}

TEST_F(Facade, WorkerThreadResultsReachTheHandlerInOrderOnTheMainThread) {
  start(RuntimePlatform::Android);
  std::vector<std::string> heard;
  bool onMain = true;
  OrvexSDK::Instance()->AccountUnCancellation([&](R, Text m) {
    onMain = onMain && engine::isMainThread();
    heard.push_back(m.value_or("?"));
  });
  std::thread native([] {
    for (int i = 0; i < 20; ++i)
      native::postNativeMessage("OrvexAndroidPlatform", "onAccountUnCancellationSuccess",
                                "{\"msg\":\"" + std::to_string(i) + "\"}");
  });
  native.join();
  world.step();
  ASSERT_EQ(heard.size(), 20u);
  for (int i = 0; i < 20; ++i) EXPECT_EQ(heard[i], std::to_string(i));
  EXPECT_TRUE(onMain);
}

}  // namespace
}  // namespace harbor::sdk
