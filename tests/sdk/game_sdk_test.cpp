/*
 * Drives the game SDK against a local HTTP server, a fake device and a temporary store folder, and
 * reads the results from messages, files and log lines. A download is addressed to a scene object
 * by name and to a method on it; the recorder component on that object keeps what arrives, and the
 * tests pump the web world until the expected message is there. The other tests cover fixed
 * answers, the URL opener, pause events and the Android bridge, which works with global fake state
 * and cleans up after itself.
 */
#include "sdk/game_sdk.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/engine/application.h"
#include "platform/engine/component.h"
#include "platform/engine/console_log.h"
#include "platform/engine/device.h"
#include "sdk/android_brigde.h"
#include "support/http_server.h"
#include "support/temp_dir.h"
#include "support/web_world.h"

namespace harbor {
namespace {

namespace fs = std::filesystem;

// Stands where the updater's monitor would: records the messages sent to "DownloadMonitor".
class MessageRecorder : public engine::Component {
 public:
  std::vector<std::string> messages;
  std::vector<bool> pauses;

 protected:
  bool receiveMessage(const std::string& method, const std::string& value) override {
    // A message under another method name is refused, so the list holds download messages alone.
    if (method != "DownloadMonitor") return false;
    messages.push_back(value);
    return true;
  }
  void onApplicationPause(bool paused) override { pauses.push_back(paused); }
};

class GameSDKTest : public ::testing::Test {
 protected:
  void SetUp() override {
    engine::Device::reset();
    // The URL opener test relies on this: files under dir count as inside the store, files in
    // another temporary folder do not.
    engine::Application::setPersistentDataPath(dir.path());
    // The object name is the address given to DownloadAndSaveApp. The component belongs to the
    // object, so the pointer is good for as long as web keeps it.
    recorder = &web.world().createObject("AndroidAppUpdaterMonitor")->addComponent<MessageRecorder>();
  }
  void TearDown() override {
    engine::Device::reset();
    engine::Application::reset();
  }
  static std::string readFile(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }

  testing::TempDir dir;
  testing::WebWorld web;
  MessageRecorder* recorder = nullptr;
};

TEST_F(GameSDKTest, DownloadsThePackageWithProgressThenComplete) {
  testing::HttpServer server;
  const std::string body(200000, 'p');
  server.serve("/app/game-2.apk", body);
  // The gate holds the body back until it is released in two parts, 50000 and then 150000 bytes,
  // which together make the 200000 of the body. That leaves a moment where progress was sent but
  // the package is still incomplete.
  server.gate("/app/game-2.apk");
  const fs::path save = dir.path() / "ab" / "game-2.apk";
  GameSDK::Singleton().DownloadAndSaveApp(server.url("/app/game-2.apk"), save.string(), "AndroidAppUpdaterMonitor",
                                          "DownloadMonitor");
  server.release("/app/game-2.apk", 50000);
  ASSERT_TRUE(web.holdUntil([&] { return !recorder->messages.empty(); }));
  EXPECT_FALSE(fs::exists(save)) << "nothing under the package's name before it is whole";
  server.release("/app/game-2.apk", 150000);
  // rfind with position 0 can match at the start alone, so a result of 0 means the text begins
  // with that prefix.
  ASSERT_TRUE(web.holdUntil([&] { return recorder->messages.back().rfind("complete:", 0) == 0; }));
  EXPECT_EQ(recorder->messages.front().rfind("progress:", 0), 0u);
  EXPECT_NE(recorder->messages.front().find("+200000"), std::string::npos) << recorder->messages.front();
  EXPECT_EQ(recorder->messages.back(), "complete:200000+200000");
  EXPECT_EQ(readFile(save), body);
  EXPECT_FALSE(fs::exists(save.string() + ".part"));
}

TEST_F(GameSDKTest, AFailedDownloadSendsFailedAndWritesNothing) {
  testing::HttpServer server;
  const fs::path save = dir.path() / "ab" / "missing.apk";
  GameSDK::Singleton().DownloadAndSaveApp(server.url("/missing.apk"), save.string(), "AndroidAppUpdaterMonitor",
                                          "DownloadMonitor");
  ASSERT_TRUE(web.holdUntil([&] { return !recorder->messages.empty(); }));
  // One message in total: no progress line comes before the failure.
  ASSERT_EQ(recorder->messages.size(), 1u);
  EXPECT_EQ(recorder->messages[0].rfind("failed:", 0), 0u) << recorder->messages[0];
  EXPECT_FALSE(fs::exists(save));
}

TEST_F(GameSDKTest, FixedAnswersAndDeviceValues) {
  engine::LogCapture log;
  GameSDK& sdk = GameSDK::Singleton();
  EXPECT_EQ(sdk.GetURLFileSize("http://x/app.apk"), -1);
  EXPECT_FALSE(sdk.JoinQQGroup("a+b"));
  EXPECT_TRUE(sdk.SetClipBoard("copied"));
  EXPECT_EQ(engine::Device::clipboard(), "copied");
  EXPECT_EQ(sdk.GetMetaValue("k", "t"), "");
  EXPECT_EQ(sdk.GetStringValue("k", "t"), "");
  EXPECT_FALSE(sdk.JumpToAppStore());
  EXPECT_FALSE(sdk.IsDiskLowMemory());
  engine::Device::setDiskLow(true);
  EXPECT_TRUE(sdk.IsDiskLowMemory());
  engine::Device::setBatteryLevel(0.75f);
  EXPECT_FLOAT_EQ(sdk.GetBattery(), 0.75f);
  web.frame();  // Debuger's lines reach the console on the main thread
  EXPECT_TRUE(log.contains("GameSDK.GetURLFileSize当前平台未实现"));
  EXPECT_TRUE(log.contains("暂未实现JoinQQGroup"));

  // IsWifi is true for type 1 only; a carrier network is reachable, with type 2, yet does not
  // count.
  struct Case {
    engine::NetworkReachability reach;
    int type;
    bool wifi;
  } cases[] = {{engine::NetworkReachability::ReachableViaLocalAreaNetwork, 1, true},
               {engine::NetworkReachability::ReachableViaCarrierDataNetwork, 2, false},
               {engine::NetworkReachability::NotReachable, 0, false}};
  for (const auto& c : cases) {
    engine::Device::setReachability(c.reach);
    EXPECT_EQ(sdk.GetNetworkType(), c.type);
    EXPECT_EQ(sdk.IsWifi(), c.wifi);
  }
}

TEST_F(GameSDKTest, TheUrlOpenerTakesWebAddressesAndFilesInsideTheStoreOnly) {
  engine::LogCapture log;
  std::ofstream(dir.path() / "game.apk") << "pkg";
  testing::TempDir outside;
  std::ofstream(outside.path() / "other.apk") << "pkg";
  struct Case {
    std::string url;
    bool opened;
  } cases[] = {
      {"https://store.example/app", true},
      {"http://example.org/page", true},
      {(dir.path() / "game.apk").string(), true},
      {"file://" + (dir.path() / "game.apk").string(), true},
      {(outside.path() / "other.apk").string(), false},
      {(dir.path() / ".." / fs::path(outside.path()).filename() / "other.apk").string(), false},
      {"javascript:alert(1)", false},
      {"sh -c 'rm -rf /'", false},
      {"", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.url);
    const size_t before = engine::Device::openedURLs().size();
    EXPECT_EQ(engine::Device::openURL(c.url), c.opened);
    EXPECT_EQ(engine::Device::openedURLs().size(), before + (c.opened ? 1 : 0));
  }
  GameSDK::Singleton().InstallApp((dir.path() / "game.apk").string());
  EXPECT_EQ(engine::Device::openedURLs().back(), (dir.path() / "game.apk").string());
}

TEST_F(GameSDKTest, PauseAndResumeReachComponents) {
  engine::SendApplicationPause(true);
  engine::SendApplicationPause(false);
  EXPECT_EQ(recorder->pauses, (std::vector<bool>{true, false}));
}

TEST(AndroidBrigde, CallsTheActivityByNameAndLogsEveryFailure) {
  engine::LogCapture log;
  native::AndroidDevice::reset();
  engine::Application::setPlatform(engine::RuntimePlatform::Android);
  // Answers 40 plus the number of arguments, so 41 below proves that the single argument got
  // through.
  native::AndroidDevice::current().activityMethods["getBatteryPercent"] = [](const std::vector<native::BridgeValue>& args) {
    return native::BridgeValue(std::int64_t(40 + static_cast<std::int64_t>(args.size())));
  };
  AndroidBrigde& bridge = AndroidBrigde::Singleton();
  bridge.RefreshCurrentActivity();
  ASSERT_TRUE(bridge.GetCurrentActivity(true));
  EXPECT_EQ(bridge.CallMethod<std::int64_t>("getBatteryPercent", {std::string("x")}), 41);
  EXPECT_EQ(bridge.CallMethod<std::string>("noSuchMethod", {}), "");
  EXPECT_EQ(log.texts(engine::LogType::Error).size(), 1u);
  EXPECT_EQ(bridge.CallMethod<std::string>("getBatteryPercent", {}), "") << "another kind of value gives the default";

  engine::Application::setPlatform(engine::RuntimePlatform::LinuxPlayer);
  EXPECT_FALSE(bridge.GetCurrentActivity(false)) << "no Android side here";
  bridge.CallStaticMethod("anything", {});
  // One line came from noSuchMethod, so the bridge calls after it added at least two.
  EXPECT_GE(log.texts(engine::LogType::Error).size(), 3u);
  // No fixture here: platform and fake device are global and would leak into later tests.
  engine::Application::reset();
  native::AndroidDevice::reset();
}

}  // namespace
}  // namespace harbor
