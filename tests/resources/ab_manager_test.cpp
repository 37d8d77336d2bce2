#include "resources/ab_manager.h"

#include <chrono>
#include <filesystem>
#include <fstream>
#include <optional>
#include <thread>

#include <gtest/gtest.h>

#include "platform/engine/bundle_writer.h"
#include "platform/engine/md5.h"
#include "platform/engine/stored_tree.h"
#include "resources/ab_down_loader.h"
#include "support/ab_down_loader_test_access.h"
#include "support/http_server.h"
#include "support/store_fixture.h"

namespace harbor {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using testing::HttpServer;

std::string image(const std::string& name) { return engine::BundleWriter(name).addText("t", name).bytes(); }

std::string readFile(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

std::string hex(std::string_view bytes) {
  static const char* digits = "0123456789abcdef";
  std::string out;
  for (unsigned char c : bytes) {
    out += digits[c >> 4];
    out += digits[c & 15];
  }
  return out;
}

// A store, a scheduler on virtual time, and a loopback update server serving /res/.
struct Env {
  Env() {
    ABDownLoaderTestAccess::Reset();
    ABDownLoader::Singleton().SetDownLoadServers({server.url("/res/")});
    ABDownLoader::Singleton().SetDownloadEnable(true);
    ABManager::FullPackage = [this] { return fullPackage; };
  }
  ~Env() {
    ABManager::ResetForTests();
    ABDownLoaderTestAccess::Reset();
    ABManager::FullPackage = nullptr;
  }

  // Steps frames (with real pauses, for the loopback server) until done() holds.
  bool run(const std::function<bool()>& done, std::chrono::milliseconds limit = 60s) {
    auto end = std::chrono::steady_clock::now() + limit;
    while (!done()) {
      if (std::chrono::steady_clock::now() > end) return false;
      store.world.step(0.05f);
      std::this_thread::sleep_for(1ms);
    }
    return true;
  }
  // Lets the record writer finish what it was handed (it sleeps 100 ms between jobs).
  static void drainWriter() { std::this_thread::sleep_for(400ms); }

  engine::LogCapture log;
  testing::StoreWorld store;
  HttpServer server;
  bool fullPackage = false;
};

class ABManagerTest : public ::testing::Test {
 protected:
  bool run(const std::function<bool()>& done) { return env.run(done); }
  void drainWriter() { env.drainWriter(); }
  Env env;
  engine::LogCapture& log = env.log;
  testing::StoreWorld& store = env.store;
  HttpServer& server = env.server;
};

struct Case {
  const char* name;
  bool review = false;             // the review container holds the bundle
  bool back = false;               // a downloaded file exists
  bool force = false;              // a forced-update file exists
  bool forcedMd5 = false;          // force.conf lists it
  bool bib = false;                // the built-in container holds it
  int obbVersion = -1;             // the expansion file holds it at this version
  std::optional<int> serverVer{};  // server record
  std::optional<int> localVer{};   // local record
  bool full = false;               // LocalConfig.FullPackage
  ResPriority priority = ResPriority::Async;
  std::string serverMd5{};         // MD5 on the server record ("" none, "good", "bad")
  // Expected:
  const char* source = "null";     // name of the bundle the callback gets
  bool downloads = false;
  bool answeredInCall = false;     // the callback ran inside LoadAB
};

TEST(ABManagerDecision, SourceIsChosenInOrder) {
  const Case cases[] = {
      {.name = "review container without a plain file", .review = true, .bib = true, .source = "review"},
      {.name = "plain file wins over the review container", .review = true, .back = true, .source = "back"},
      {.name = "same version loads locally", .back = true, .serverVer = 3, .localVer = 3, .source = "back"},
      {.name = "newer server version downloads", .back = true, .serverVer = 4, .localVer = 3, .source = "server",
       .downloads = true},
      {.name = "no local record downloads", .serverVer = 1, .source = "server", .downloads = true},
      {.name = "built-in list entry is never downloaded", .bib = true, .serverVer = 1, .source = "bib"},
      {.name = "forced MD5 is never downloaded", .back = true, .forcedMd5 = true, .serverVer = 4, .localVer = 3,
       .source = "back"},
      {.name = "forced file wins", .back = true, .force = true, .forcedMd5 = true, .serverVer = 9, .source = "force"},
      {.name = "full package never asks the server", .back = true, .serverVer = 4, .localVer = 3, .full = true,
       .source = "back"},
      {.name = "built-in container", .bib = true, .source = "bib"},
      {.name = "expansion file at the server version", .back = true, .obbVersion = 4, .serverVer = 4, .localVer = 3,
       .source = "obb"},
      {.name = "expansion file below the server version downloads", .obbVersion = 3, .serverVer = 4, .localVer = 3,
       .source = "server", .downloads = true},
      {.name = "expansion file at the local version", .obbVersion = 2, .localVer = 2, .source = "obb"},
      {.name = "nowhere local: download", .source = "server", .downloads = true},
      {.name = "nowhere local, full package: download", .full = true, .source = "server", .downloads = true},
      {.name = "nowhere local, Sync: null at once", .priority = ResPriority::Sync, .source = "null",
       .answeredInCall = true},
      {.name = "Sync needing the server: local copy now, download anyway", .back = true, .serverVer = 4,
       .localVer = 3, .priority = ResPriority::Sync, .source = "back", .downloads = true, .answeredInCall = true},
      {.name = "Sync needing the server with no local copy", .serverVer = 4, .priority = ResPriority::Sync,
       .source = "null", .downloads = true, .answeredInCall = true},
      {.name = "download with the right MD5", .serverVer = 2, .serverMd5 = "good", .source = "server",
       .downloads = true},
      {.name = "download with a wrong MD5 fails", .back = true, .serverVer = 2, .localVer = 1, .serverMd5 = "bad",
       .source = "null", .downloads = true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto fresh = std::make_unique<Env>();
    Env& e = *fresh;
    testing::StoreWorld& store = e.store;
    e.fullPackage = c.full;
    HttpServer& updates = e.server;
    const std::string served = image("server");
    updates.serve("/res/ui.9", served);

    std::vector<std::pair<std::string, std::string>> bib;
    if (c.bib) bib.emplace_back("ui.9", image("bib"));
    if (c.review) {
      auto review = content::BuildContainer({{"ui.9", image("review")}});
      store.writeAsset("review.bin", review.bytes);
      std::string config = content::ReviewConfig("review.bin", std::nullopt, {}, {}, review.offsets);
      store.writeAsset("review_conf.9", engine::BundleWriter("review_conf").addText("review_conf", config).bytes());
    }
    store.installContainer(bib, c.review ? "review_conf" : "");
    if (c.back) store.writeBack("ui.9", image("back"));
    if (c.force) store.writeForce("ui.9", image("force"));
    if (c.forcedMd5) {
      engine::JsonNode force = engine::JsonNode::object();
      engine::JsonNode rec = engine::JsonNode::object();
      rec.set("md5", "ABC");
      force.set("ui.9", rec);
      ASSERT_TRUE(engine::StoredTree::Save(force, PathUtil::ForceFileListOutPath));
    }
    if (c.obbVersion >= 0) {
      engine::Application::setPlatform(engine::RuntimePlatform::Android);
      native::AndroidDevice::current().externalStorageDirectory = (store.root() / "sdcard").string();
      store.writeBack("../../sdcard/Android/obb/com.harbor.game/main.1.com.harbor.game.obb",
                      content::ExpansionFile({{"ui.9", c.obbVersion, image("obb")}}));
    }

    ABManager& m = ABManager::Singleton();
    if (c.review) AbcManager::Singleton().Init(true);
    if (c.localVer) {
      engine::JsonNode rec = engine::JsonNode::object();
      rec.set("name", "ui");
      rec.set("type", 2);
      rec.set("ver", *c.localVer);
      rec.set("md5", "");
      m.jsonLocal.set("ui", rec);
    }
    if (c.serverVer) {
      std::string md5 = c.serverMd5 == "good"  ? engine::Md5::hexUpper(served)
                        : c.serverMd5 == "bad" ? engine::Md5::hexUpper("other bytes")
                                               : "";
      m.SetServerVersion("ui", "", *c.serverVer, md5);
    }

    int calls = 0;
    std::string got = "unset";
    bool inCall = true;
    m.LoadAB("ui", [&](const std::string& name, BundlePtr bundle) {
      ++calls;
      EXPECT_EQ(name, "ui");
      got = bundle ? bundle->name() : "null";
      EXPECT_EQ(inCall, c.answeredInCall);
    }, c.priority);
    inCall = false;
    ASSERT_TRUE(e.run([&] { return calls > 0 && ABDownLoader::Singleton().IsFree(); }));
    store.world.steps(5, 0.05f);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(got, c.source);
    EXPECT_EQ(updates.hits("/res/ui.9") > 0, c.downloads);
    if (c.downloads && c.serverMd5 != "bad") {
      EXPECT_EQ(readFile(store.persistent() / "ab/ui.9"), served);
    }
    if (c.downloads && c.serverVer && c.serverMd5 != "bad") {
      EXPECT_EQ(m.GetLocalVersion("ui", "", false), *c.serverVer);
      EXPECT_EQ(m.GetServerVersion("ui", ""), -1);
    }
    EXPECT_TRUE(m.pendingCallbacks().empty());
  }
}

TEST_F(ABManagerTest, SyncNeedingTheServerLogsItsLineOnce) {
  store.installContainer({});
  store.writeBack("ui.9", image("back"));
  server.serve("/res/ui.9", image("server"));
  ABManager& m = ABManager::Singleton();
  m.SetServerVersion("ui", "", 2, "");
  std::string got;
  m.LoadAB("ui", [&](const std::string&, BundlePtr b) { got = b ? b->name() : "null"; }, ResPriority::Sync);
  EXPECT_EQ(got, "back");
  ASSERT_TRUE(run([&] { return ABDownLoader::Singleton().IsFree(); }));
  store.world.steps(5, 0.05f);
  auto errors = log.texts(engine::LogType::Error);
  EXPECT_EQ(std::count(errors.begin(), errors.end(), "服务器资源无法同步加载, 先从本地读取替代,ui"), 1);
  EXPECT_FALSE(engine::Bundle::IsLoaded("server"));  // nobody waited: nothing loaded
}

TEST_F(ABManagerTest, TwoRequestsShareOneEntryAndBothCallbacksRunOnce) {
  store.installContainer({});
  server.serve("/res/ui.9", image("server"));
  ABManager& m = ABManager::Singleton();
  m.SetServerVersion("ui", "", 5, "");
  std::vector<std::string> calls;
  m.LoadAB("ui", [&](const std::string&, BundlePtr b) { calls.push_back("a:" + b->name()); }, ResPriority::Async);
  m.LoadAB("ui", [&](const std::string&, BundlePtr) { throw std::runtime_error("callback failed"); }, ResPriority::Async);
  m.LoadAB("ui", [&](const std::string&, BundlePtr b) { calls.push_back("c:" + b->name()); }, ResPriority::Async);
  EXPECT_EQ(m.pendingCallbacks().size(), 1u);
  ASSERT_TRUE(run([&] { return calls.size() == 2; }));
  store.world.steps(5, 0.05f);
  EXPECT_EQ(calls, (std::vector<std::string>{"a:server", "c:server"}));
  EXPECT_EQ(server.hits("/res/ui.9"), 1);
  EXPECT_TRUE(log.contains("callback failed"));
}

TEST_F(ABManagerTest, BundleWithCapitalsIsDownloadedOnlyOnce) {
  store.installContainer({});
  server.serve("/res/UI_Main.9", image("server"));
  ABManager& m = ABManager::Singleton();
  m.SetServerVersion("UI_Main", "", 7, "");
  int calls = 0;
  m.LoadAB("UI_Main", [&](const std::string&, BundlePtr b) { calls += b ? 1 : 0; }, ResPriority::Async);
  ASSERT_TRUE(run([&] { return calls == 1 && ABDownLoader::Singleton().IsFree(); }));
  EXPECT_EQ(m.GetLocalVersion("UI_Main", "", false), 7);
  EXPECT_EQ(m.GetServerVersion("UI_Main", ""), -1);
  for (auto& b : engine::Bundle::AllLoaded()) b->Unload(true);
  m.LoadAB("UI_Main", [&](const std::string&, BundlePtr b) { calls += b ? 1 : 0; }, ResPriority::Async);
  ASSERT_TRUE(run([&] { return calls == 2; }));
  EXPECT_EQ(server.hits("/res/UI_Main.9"), 1);
}

TEST_F(ABManagerTest, RecordOperationsUseTheFolderKey) {
  ABManager& m = ABManager::Singleton();
  m.SetServerVersion("ui", "en", 3, "AB12");
  EXPECT_EQ(m.GetServerVersion("ui", "en"), 3);
  EXPECT_EQ(m.GetServerVersion("ui", ""), -1);
  EXPECT_EQ(m.GetLocalVersion("ui", "en", true), -1);
  EXPECT_EQ(m.GetLocalMD5("ui", "en", false), "");
  m.RemoveServerToLocal("en/ui");
  EXPECT_EQ(m.GetLocalVersion("ui", "en", false), 3);
  EXPECT_EQ(m.GetLocalMD5("ui", "en", false), "AB12");
  EXPECT_EQ(m.GetServerVersion("ui", "en"), -1);
  // A name without a dot also finds a record stored with the bundle suffix.
  m.SetServerVersion("map.9", "", 4, "");
  m.RemoveServerToLocal("map");
  EXPECT_EQ(m.GetLocalVersion("map.9", "", false), 4);
  EXPECT_EQ(m.GetForceFileMD5("nothing"), std::nullopt);
}

TEST_F(ABManagerTest, DownloadChecksTheMd5OfTheRecordItWillMoveToLocal) {
  ABManager& m = ABManager::Singleton();
  m.SetServerVersion("map.9", "", 4, "CAFE");
  m.SetServerVersion("en/ui", "", 2, "BEEF");
  const auto& expected = ABDownLoader::Singleton().ExpectedMD5;
  ASSERT_TRUE(expected);
  EXPECT_EQ(expected("map"), "CAFE");  // stored with the bundle suffix, as RemoveServerToLocal finds it
  EXPECT_EQ(expected("en/ui"), "BEEF");
  EXPECT_EQ(expected("other"), "");
}

// {"a": {"name": "a", "type": 2, "ver": 3, "md5": "M"}} in the stored tree form, by hand.
const char kGoldenLocal[] =
    "02" "01000000"
    "0161" "02" "04000000"
    "046e616d65" "03" "0161"
    "0474797065" "04" "02000000"
    "03766572" "04" "03000000"
    "036d6435" "03" "014d";
// {} in the stored tree form.
const char kGoldenEmpty[] = "02" "00000000";

std::string unhex(std::string_view h) {
  std::string out;
  for (size_t i = 0; i + 1 < h.size(); i += 2) out += static_cast<char>(std::stoi(std::string(h.substr(i, 2)), nullptr, 16));
  return out;
}

TEST_F(ABManagerTest, RecordsMatchGoldenStoredTreeBytes) {
  store.writeConfig("local.conf", unhex(kGoldenLocal));
  ABManager& m = ABManager::Singleton();
  EXPECT_EQ(m.GetLocalVersion("a", "", false), 3);
  EXPECT_EQ(m.GetLocalMD5("a", "", false), "M");

  ABManager::ResetForTests();
  fs::remove(store.persistent() / "config/local.conf");
  ABManager& fresh = ABManager::Singleton();
  fresh.SetServerVersion("a", "", 3, "M");
  fresh.RemoveServerToLocal("a");
  ASSERT_TRUE(run([&] { return fs::exists(store.persistent() / "config/server.conf"); }));
  drainWriter();
  EXPECT_EQ(hex(readFile(store.persistent() / "config/local.conf")), kGoldenLocal);
  EXPECT_EQ(hex(readFile(store.persistent() / "config/server.conf")), kGoldenEmpty);
}

TEST_F(ABManagerTest, ThrottledChangeStillReachesTheDisk) {
  server.serve("/res/busy.9", "x");
  server.stall("/res/busy.9", 0, 60s);
  ABManager& m = ABManager::Singleton();
  ABDownLoader::Singleton().Load("busy", "", nullptr, nullptr, 1, false);
  ASSERT_FALSE(ABDownLoader::Singleton().IsFree());

  m.SetServerVersion("first", "", 1, "");
  m.RemoveServerToLocal("first");  // the first save always runs
  ASSERT_TRUE(run([&] { return m.localSaveCopy().contains("first"); }));
  m.SetServerVersion("second", "", 2, "");
  m.RemoveServerToLocal("second");  // inside the window while the downloader is busy: held back
  drainWriter();
  EXPECT_FALSE(m.localSaveCopy().contains("second"));
  EXPECT_TRUE(m.flushArmed());
  auto onDisk = [&] {
    auto tree = engine::StoredTree::Load(store.persistent() / "config/local.conf");
    return tree && tree->contains("second");
  };
  EXPECT_FALSE(onDisk());

  // The window is counted from the first save in real time, so a slow machine has already used
  // some of it: the check before its end keeps a wide margin.
  store.world.stepFor(20.0, 0.5f);
  drainWriter();
  EXPECT_FALSE(onDisk());
  store.world.stepFor(10.5, 0.5f);
  ASSERT_TRUE(run(onDisk));
  EXPECT_FALSE(m.flushArmed());
  server.stop();
}

TEST_F(ABManagerTest, MarkingAMissingRecordStillSaves) {
  ABManager& m = ABManager::Singleton();
  m.SetServerVersion("pending", "", 1, "");
  m.RemoveServerToLocal("never-listed");
  ASSERT_TRUE(run([&] {
    auto tree = engine::StoredTree::Load(store.persistent() / "config/server.conf");
    return tree && tree->contains("pending");
  }));
  EXPECT_TRUE(fs::exists(store.persistent() / "config/local.conf"));
  EXPECT_EQ(m.jsonChange.size(), 0u);
}

TEST_F(ABManagerTest, SaveVersionToDiskWritesAtOnce) {
  ABManager& m = ABManager::Singleton();
  m.SetServerVersion("x", "lang", 9, "FF");
  m.SaveVersionToDisk();
  ASSERT_TRUE(run([&] {
    auto tree = engine::StoredTree::Load(store.persistent() / "config/server.conf");
    return tree && tree->contains("lang/x");
  }));
  auto tree = engine::StoredTree::Load(store.persistent() / "config/server.conf");
  EXPECT_EQ(tree->get("lang/x").get("ver").asInt(), 9);
  EXPECT_EQ(tree->get("lang/x").get("type").asInt(), 1);
  EXPECT_EQ(m.jsonChange.size(), 0u);
}

TEST_F(ABManagerTest, WriteFailureDropsBothRecordsAndLogs) {
  store.writeConfig("server.conf", unhex(kGoldenEmpty));
  // A folder with content stands where local.conf goes, so it cannot be replaced.
  store.writeConfig("local.conf/blocker", "x");
  ABManager& m = ABManager::Singleton();
  m.SaveVersionToDisk();
  fs::path errLog = store.persistent() / "config/local.conf_errLog";
  // The log is complete once its closing blank line is there.
  auto complete = [&] {
    std::string t = readFile(errLog);
    return t.size() > 2 && t.compare(t.size() - 2, 2, "\n\n") == 0;
  };
  ASSERT_TRUE(run(complete));
  std::string text = readFile(errLog);
  EXPECT_EQ(text.rfind("时间:", 0), 0u);
  EXPECT_NE(text.find("\nab列表写入失败，已删除重新下载\nMessage:"), std::string::npos);
  EXPECT_NE(text.find("\nStackTrace:"), std::string::npos);
  EXPECT_EQ(text.substr(text.size() - 2), "\n\n");
  EXPECT_FALSE(fs::exists(store.persistent() / "config/server.conf"));
}

TEST_F(ABManagerTest, UnreadableRecordsAreLoggedAndEmpty) {
  store.writeConfig("local.conf", "\x02\xff\xff\xff\x7f");
  store.writeConfig("server.conf", unhex("0300"));  // a text root, not an object
  ABManager& m = ABManager::Singleton();
  EXPECT_EQ(m.jsonLocal.size(), 0u);
  EXPECT_TRUE(m.jsonLocal.isObject());
  EXPECT_TRUE(m.jsonServer.isObject());
  EXPECT_GE(log.count(engine::LogType::Error), 1u);
}

}  // namespace
}  // namespace harbor
