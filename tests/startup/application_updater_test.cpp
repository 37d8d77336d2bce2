/*
 * Takes the app updater from the version check to the installer, against a local HTTP server.
 * check() sets version and address and starts the check, the recorded tip keeps the dialogs,
 * accept() answers yes, and the web calls then move downloads and timers along. Installing and
 * visiting a store both show up as opened URLs. The updater and the prefs outlive a test, so the
 * fixture clears them before and after each one.
 */
#include "startup/application_updater.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/engine/component.h"
#include "platform/engine/device.h"
#include "platform/engine/prefs.h"
#include "resources/path_util.h"
#include "startup/android_app_updater_monitor.h"
#include "startup/local_config.h"
#include "startup/version_config.h"
#include "support/startup_access.h"
#include "support/http_server.h"
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#include "support/startup_fixture.h"
#pragma GCC diagnostic pop

namespace harbor {


namespace {

namespace fs = std::filesystem;
using engine::Prefs;

// The server is one version ahead, so check(kServer) offers an update and check(kLocal) does not.
// The server version also fills {2} in the address: /app/{2}/game.apk is requested as
// /app/4/game.apk.
constexpr int kLocal = 3;
constexpr int kServer = 4;

class ApplicationUpdaterTest : public ::testing::Test, public testing::StartupFixture {
 protected:
  ApplicationUpdaterTest() {
    ApplicationUpdaterTestAccess::reset();
    Prefs::deleteAll();
    LocalConfig::Singleton().LocalAppVersion = kLocal;
  }
  ~ApplicationUpdaterTest() override {
    ApplicationUpdaterTestAccess::reset();
    Prefs::deleteAll();
  }

  ApplicationUpdater& check(int serverVersion, const std::string& path = "/app/{2}/game.apk") {
    ApplicationUpdater& u = ApplicationUpdater::Singleton();
    u.Reset(serverVersion);
    u.SetUrlList({server.url(path)});
    // done counts completions and is not zeroed here, so a test that checks in a loop and reads it
    // has to zero it first.
    u.CheckUpdate([this] { ++done; }, false);
    return u;
  }
  // Answers yes to the update dialog.
  void accept() {
    const auto* dialog = tip->last("TipNewAppUpdate");
    // A failed ASSERT leaves only this helper; the calling test goes on with its next line.
    ASSERT_NE(dialog, nullptr);
    dialog->yes();
  }
  fs::path packageAt(const std::string& name, const std::string& bytes = "old package") {
    fs::path p = fs::path(PathUtil::GetBackABPath()) / name;
    // An output stream does not create missing folders, so they have to exist before the file is
    // written.
    fs::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << bytes;
    return p;
  }
  // Leaves the same two records as a finished download, path and version, so a test can start as
  // if an earlier run had fetched the package.
  static void storePackage(const fs::path& p, int version) {
    Prefs::setString(ApplicationUpdater::APP_PATH_KEY, p.string());
    Prefs::setInt(ApplicationUpdater::APP_VER_KEY, version);
    Prefs::save();
  }
  std::vector<const test::RecordingStartupTip::Call*> appProgress() const {
    std::vector<const test::RecordingStartupTip::Call*> out;
    for (const auto* c : tip->of("TipProgress"))
      if (c->seg == "ApplicationUpdater") out.push_back(c);
    return out;
  }
  static size_t opened(const std::string& url) {
    size_t n = 0;
    // Each exact match adds 1, so a second hand-over of the same address is seen as a count of 2.
    for (const auto& u : engine::Device::openedURLs()) n += u == url;
    return n;
  }

  testing::HttpServer server;
  int done = 0;
};

TEST_F(ApplicationUpdaterTest, MonitorMessagesShowProgressAndReachTheCallbacks) {
  // A valid message carries loaded+total: 512+1024 gives 512 / 1024 = 0.5 with size 1024, and
  // 12.5+100 gives 0.125. A total of zero or below, a part that is no number or a missing part
  // shows no progress and calls nothing back, even after complete.
  struct Case {
    std::string msg;
    bool shown;
    float progress;
    std::int64_t size;
    int downloaded, failed;
  } cases[] = {
      {"progress:512+1024", true, 0.5f, 1024, 0, 0},
      {"progress:12.5+100", true, 0.125f, 100, 0, 0},
      {"complete:1024+1024", true, 1.0f, 1024, 1, 0},
      {"failed:timeout", false, 0, 0, 0, 1},
      {"failed:", false, 0, 0, 0, 1},
      {"progress:5+0", false, 0, 0, 0, 0},
      {"complete:5+0", false, 0, 0, 0, 0},
      {"progress:a+b", false, 0, 0, 0, 0},
      {"progress:5", false, 0, 0, 0, 0},
      {"progress:5+-3", false, 0, 0, 0, 0},
      {"progress", false, 0, 0, 0, 0},
      {"other:1+2", false, 0, 0, 0, 0},
  };
  AndroidAppUpdaterMonitor* monitor = AndroidAppUpdaterMonitor::GetInstance();
  ASSERT_NE(monitor, nullptr);
  EXPECT_EQ(AndroidAppUpdaterMonitor::GetInstance(), monitor);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.msg);
    // The tip is shared by the rows; emptying it makes the count below concern this row alone.
    tip->calls.clear();
    int downloaded = 0, failed = 0;
    // Init has to run for each row, because the lambdas refer to counters that end with the
    // iteration.
    monitor->Init([&] { ++downloaded; }, [&] { ++failed; });
    // True is expected for the malformed rows too, so it tells of delivery and not of a valid
    // text.
    EXPECT_TRUE(engine::SendMessageToObject("AndroidAppUpdaterMonitor", "DownloadMonitor", c.msg));
    auto shown = appProgress();
    ASSERT_EQ(shown.size(), c.shown ? 1u : 0u);
    if (c.shown) {
      EXPECT_FLOAT_EQ(shown[0]->progress, c.progress);
      EXPECT_EQ(shown[0]->size, c.size);
    }
    EXPECT_EQ(downloaded, c.downloaded);
    EXPECT_EQ(failed, c.failed);
  }
  // The log is not cleared between rows, so these lines are looked for after the whole loop.
  EXPECT_TRUE(log.contains("app没有下载成功，请检查网络连接\n,failed:timeout"));
  EXPECT_TRUE(log.contains("progress:5+0"));
  EXPECT_TRUE(log.contains("progress:a+b"));
}

TEST_F(ApplicationUpdaterTest, WithoutUpdateAStalePackageInsideTheDownloadFolderIsDeleted) {
  struct Case {
    const char* name;
    bool inside;
  } cases[] = {{"inside", true}, {"outside", false}, {"climbing out", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::path stale;
    if (std::string(c.name) == "inside") stale = packageAt("game.apk");
    else if (std::string(c.name) == "outside") {
      stale = persistent() / "keep.txt";
      std::ofstream(stale) << "keep";
    } else {
      // This file only brings the download folder into being, so that the .. in the next path can
      // be resolved.
      packageAt("x");
      // The path begins with the download folder but ends in its parent, so a plain prefix
      // comparison would take it for inside.
      stale = fs::path(PathUtil::GetBackABPath()) / ".." / "config.txt";
      std::ofstream(stale) << "keep";
    }
    storePackage(stale, kLocal);
    done = 0;
    check(kLocal);
    EXPECT_EQ(done, 1);
    EXPECT_EQ(tip->last("TipNewAppUpdate"), nullptr);
    EXPECT_EQ(fs::exists(stale), !c.inside);
    // Both records go in all three cases; only the deletion of the file depends on where it lies.
    EXPECT_FALSE(Prefs::hasKey(ApplicationUpdater::APP_PATH_KEY));
    EXPECT_FALSE(Prefs::hasKey(ApplicationUpdater::APP_VER_KEY));
    EXPECT_EQ(log.contains("outside the download folder"), !c.inside);
    // Without this, the climbing out row could pass on the message left by the outside row.
    log.clear();
  }
}

TEST_F(ApplicationUpdaterTest, DecliningQuitsOnlyAForcedUpdate) {
  for (bool forced : {false, true}) {
    SCOPED_TRACE(forced ? "forced" : "optional");
    engine::Application::setPlaying(true);
    done = 0;
    VersionConfig::Singleton().IsForceUpdateApp = forced;
    check(kServer);
    const auto* dialog = tip->last("TipNewAppUpdate");
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->curVer, kServer);
    EXPECT_EQ(dialog->oldVer, kLocal);
    EXPECT_EQ(dialog->size, -1);
    EXPECT_EQ(done, 0);
    // Declining an optional update completes the check, so done becomes 1. Declining a forced one
    // asks the application to quit and done stays 0.
    dialog->no();
    EXPECT_EQ(engine::Application::quitRequested(), forced);
    EXPECT_EQ(done, forced ? 0 : 1);
    // The reset keeps a quit request from reaching the next test, and the data path is then set to
    // the fixture's folder again.
    engine::Application::reset();
    engine::Application::setPersistentDataPath(persistent());
  }
}

TEST_F(ApplicationUpdaterTest, APackageOfTheSameVersionIsInstalledWithoutANewDownload) {
  const fs::path p = packageAt("game.apk");
  storePackage(p, kServer);
  // The server does have a package to give, so zero hits mean that none was asked for.
  server.serve("/app/4/game.apk", "new package");
  check(kServer);
  accept();
  EXPECT_EQ(opened(p.string()), 1u);
  EXPECT_EQ(server.hits("/app/4/game.apk"), 0);
  // Gives a download that starts late the time to show itself.
  web.runFor(1);
  EXPECT_EQ(server.hits("/app/4/game.apk"), 0);
  EXPECT_TRUE(log.contains("开始安装app"));
}

TEST_F(ApplicationUpdaterTest, ThePackageIsDownloadedWithProgressInOrderThenInstalledAndReinstalledOnResume) {
  const std::string body(4096, 'p');
  server.serve("/app/4/game.apk", body);
  // The gate holds the body back, so the test decides how much of it has arrived at each step.
  server.gate("/app/4/game.apk");
  packageAt("old.apk");
  storePackage(fs::path(PathUtil::GetBackABPath()) / "old.apk", kLocal);
  check(kServer);
  accept();
  // old.apk is recorded as version 3 while the server offers 4, so it is not installed but already
  // gone while the gate still holds the new body.
  EXPECT_FALSE(fs::exists(fs::path(PathUtil::GetBackABPath()) / "old.apk"));
  // Lets a quarter of the 4096 bytes through, so that a progress call below 1 is recorded before
  // the rest follows.
  server.release("/app/4/game.apk", 1024);
  ASSERT_TRUE(web.holdUntil([&] { return !appProgress().empty(); }));
  server.release("/app/4/game.apk", body.size());
  const fs::path saved = fs::path(PathUtil::GetBackABPath()) / "game.apk";
  ASSERT_TRUE(web.holdUntil([&] { return opened(saved.string()) == 1; }));

  auto shown = appProgress();
  ASSERT_GE(shown.size(), 2u);
  for (size_t i = 1; i < shown.size(); ++i) EXPECT_GE(shown[i]->progress, shown[i - 1]->progress);
  EXPECT_LT(shown.front()->progress, 1.0f);
  EXPECT_FLOAT_EQ(shown.back()->progress, 1.0f);
  EXPECT_EQ(shown.back()->size, static_cast<std::int64_t>(body.size()));
  // These two records are what lets a later check for the same version install without a download.
  EXPECT_EQ(Prefs::getString(ApplicationUpdater::APP_PATH_KEY), saved.string());
  EXPECT_EQ(Prefs::getInt(ApplicationUpdater::APP_VER_KEY), kServer);

  // Back from the installer without updating: sent there again 3 s after each resume; a pause
  // within the 3 s drops the pending attempt.
  engine::SendApplicationPause(true);
  engine::SendApplicationPause(false);
  web.runFor(2.5f);
  EXPECT_EQ(opened(saved.string()), 1u);
  // 2.5 + 1 = 3.5 s after the resume, which is past the 3 s wait.
  web.runFor(1);
  EXPECT_EQ(opened(saved.string()), 2u);
  engine::SendApplicationPause(false);
  web.runFor(1);
  // Only 1 s of the wait has passed here, so the 5 s that follow would show an attempt that had
  // survived the pause.
  engine::SendApplicationPause(true);
  web.runFor(5);
  EXPECT_EQ(opened(saved.string()), 2u);
  EXPECT_EQ(ApplicationUpdater::Singleton().installTimerID, -1);
}

TEST_F(ApplicationUpdaterTest, AFailedDownloadOpensTheRetryDialogWhoseRetryDownloadsAgain) {
  // The first request gets a 404 and the next one the package, hence two hits at the end.
  server.failFirst("/app/4/game.apk", 1, 404);
  server.serve("/app/4/game.apk", "package");
  check(kServer);
  accept();
  ASSERT_TRUE(web.holdUntil([&] { return tip->last("TipNoNetwork") != nullptr; }));
  EXPECT_EQ(tip->last("TipNoNetwork")->seg, "ApplicationUpdater");
  EXPECT_TRUE(log.contains("failed:"));
  tip->last("TipNoNetwork")->yes();
  const fs::path saved = fs::path(PathUtil::GetBackABPath()) / "game.apk";
  ASSERT_TRUE(web.holdUntil([&] { return opened(saved.string()) == 1; }));
  EXPECT_EQ(server.hits("/app/4/game.apk"), 2);
}

TEST_F(ApplicationUpdaterTest, AnAddressWhoseLastSegmentIsNoSafeNameIsNotDownloaded) {
  // Once {2} is filled in, the last segments are empty, .., .. followed by a query, and a name
  // with a backslash.
  for (const char* path : {"/app/{2}/", "/app/{2}/..", "/app/{2}/..?x=1", "/app/{2}/a\\b.apk"}) {
    SCOPED_TRACE(path);
    // A retry dialog left by the previous path would otherwise satisfy the check below.
    tip->calls.clear();
    check(kServer, path);
    accept();
    // No frames are run after accept, so the dialog comes straight from the refusal and not from a
    // failed request.
    ASSERT_NE(tip->last("TipNoNetwork"), nullptr);
  }
  EXPECT_TRUE(server.targets().empty());
}

TEST_F(ApplicationUpdaterTest, StoreUpdatesOpenTheStorePageOrThePackageAddress) {
  VersionConfig& config = VersionConfig::Singleton();
  config.AppStoreUpdateApp = true;
  config.AppStoreConfig = "https://store.example/game";
  check(kServer);
  accept();
  EXPECT_EQ(opened("https://store.example/game"), 1u);
  EXPECT_TRUE(log.contains("打开网页>>>"));

  // With the text true in place of an address the jump to the store fails, and the package address
  // is opened instead.
  config.AppStoreConfig = "true";
  ApplicationUpdater& u = check(kServer);
  accept();
  EXPECT_EQ(opened(u.appUrl), 1u);
  EXPECT_TRUE(log.contains("跳转引用商店失败>>>"));
  // The store path has no package: a resume sends the player to the store (here its address).
  engine::SendApplicationPause(false);
  // 3.5 s passes the 3 s wait after a resume, so the count for the address goes from 1 to 2.
  web.runFor(3.5f);
  EXPECT_EQ(opened(u.appUrl), 2u);
  EXPECT_TRUE(log.contains("跳转应用商店失败>>>"));
  // The addresses were handed to the device to open; the updater itself requested nothing.
  EXPECT_TRUE(server.targets().empty());
}

}  // namespace
}  // namespace harbor
