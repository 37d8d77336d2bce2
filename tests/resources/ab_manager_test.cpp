/*
 * Checks which copy of a bundle ABManager hands to a LoadAB callback, and how version records move
 * from the server list to the local list and onto disk. Env supplies the store, the virtual clock
 * and a loopback HTTP server, and run() steps frames until a condition holds. ABManager and
 * ABDownLoader are singletons, so Env resets them to keep one test's state out of the next. Tests
 * that start from stored files write them before they call manager(), then set records in memory
 * and make the calls under test.
 */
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
#include "support/ab_manager_test_access.h"
#include "support/http_server.h"
#include "support/store_fixture.h"
#include "support/store_hex.h"
#include "support/temp_dir.h"

namespace harbor {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using testing::HttpServer;
using testing::readFile;
using testing::storeHex;
using testing::storeToHex;
using Access = ABManagerTestAccess;

// The bundle's own name marks its origin: a callback that receives "back" or "server" shows which
// copy was loaded.
std::string image(const std::string& name) { return engine::BundleWriter(name).addText("t", name).bytes(); }

// The instance, with its saves made inside the calls that ask for them.
ABManager& manager() {
  ABManager& m = ABManager::Singleton();
  Access::writeInline(m);
  return m;
}

// A store, a scheduler on virtual time, and a loopback update server serving /res/.
struct Env {
  // The downloader is reset before its server list is set, so nothing from an earlier test
  // remains. The FullPackage hook reads the field on each call, so a test can change fullPackage
  // after construction.
  Env() {
    ABDownLoaderTestAccess::Reset();
    ABDownLoader::Singleton().SetDownLoadServers({server.url("/res/")});
    ABDownLoader::Singleton().SetDownloadEnable(true);
    ABManager::FullPackage = [this] { return fullPackage; };
  }
  // The body runs before the members are destroyed, so the singletons are reset while the store
  // and the server still exist. The FullPackage hook captures this and has to be cleared, or it
  // would point to a dead Env.
  ~Env() {
    Access::reset();
    ABDownLoaderTestAccess::Reset();
    ABManager::FullPackage = nullptr;
  }

  // Steps frames (with real pauses, for the loopback server) until done() holds.
  bool run(const std::function<bool()>& done, std::chrono::milliseconds limit = 60s) {
    // The limit is real time, while a step moves the store's clock by 0.05 s. Twenty passes make
    // one virtual second but pause for only about 20 ms.
    auto end = std::chrono::steady_clock::now() + limit;
    // The condition is tested before the first step, so one that already holds advances no frame.
    while (!done()) {
      if (std::chrono::steady_clock::now() > end) return false;
      store.world.step(0.05f);
      std::this_thread::sleep_for(1ms);
    }
    return true;
  }
  // Declared first, so the capture exists before the store and the server are built and is
  // destroyed after them.
  engine::LogCapture log;
  testing::StoreWorld store;
  HttpServer server;
  bool fullPackage = false;
};

class ABManagerTest : public ::testing::Test {
 protected:
  bool run(const std::function<bool()>& done) { return env.run(done); }
  Env env;
  // These are references into env, which must stay declared above them because members are
  // initialised in declaration order.
  engine::LogCapture& log = env.log;
  testing::StoreWorld& store = env.store;
  HttpServer& server = env.server;
};

// One row of the decision table. The defaults describe a bundle that is stored nowhere, has no
// records and is requested with Async, so a row names only what differs. Designated initialisers
// must follow the field order, so moving a field means reordering the rows.
struct Case {
  const char* name;
  bool review = false;             // the review container holds the bundle
  bool back = false;               // a downloaded file exists
  bool force = false;              // a forced-update file exists
  bool forcedMd5 = false;          // force.conf lists it
  bool bib = false;                // the built-in container holds it
  // At -1 no expansion file is written and the platform is not switched to Android.
  int obbVersion = -1;             // the expansion file holds it at this version
  // An empty optional means that no record is created at all, which differs from a record with a
  // low version.
  std::optional<int> serverVer{};  // server record
  std::optional<int> localVer{};   // local record
  bool full = false;               // LocalConfig.FullPackage
  ResPriority priority = ResPriority::Async;
  std::string serverMd5{};         // MD5 on the server record ("" none, "good", "bad")
  // Expected:
  const char* source = "null";     // name of the bundle the callback gets
  // Compared with whether the update server saw a request for the file, whatever the callback
  // received.
  bool downloads = false;
  bool answeredInCall = false;     // the callback ran inside LoadAB
};

// Steps of the decision table's set-up, for the bundle "ui".

// The built-in container (holding it when `bib`), with the review container holding it when `review`.
void givenContainers(testing::StoreWorld& store, bool bib, bool review) {
  std::vector<std::pair<std::string, std::string>> entries;
  if (bib) entries.emplace_back("ui.9", image("bib"));
  // The review container is an asset of its own, reached through a config bundle that carries its
  // offsets. It uses the same key, "ui.9", as the built-in container, so only the image name tells
  // the two copies apart.
  if (review) {
    auto container = content::BuildContainer({{"ui.9", image("review")}});
    store.writeAsset("review.bin", container.bytes);
    std::string config = content::ReviewConfig("review.bin", std::nullopt, {}, {}, container.offsets);
    store.writeAsset("review_conf.9", engine::BundleWriter("review_conf").addText("review_conf", config).bytes());
  }
  store.installContainer(entries, review ? "review_conf" : "");
}

// force.conf lists it with an MD5.
void givenForcedMd5() {
  // Only the list entry is written here, not a forced file. A row can therefore set forcedMd5
  // alone and expect the plain file to be loaded without a download.
  engine::JsonNode force = engine::JsonNode::object();
  engine::JsonNode rec = engine::JsonNode::object();
  rec.set("md5", "ABC");
  force.set("ui.9", rec);
  // A fatal assertion in a helper returns from the helper only; the calling test carries on.
  ASSERT_TRUE(engine::StoredTree::Save(force, PathUtil::ForceFileListOutPath));
}

// An Android expansion file holding it at `version`.
void givenExpansionFile(testing::StoreWorld& store, int version) {
  // The storage directory and the relative path below must lead to the same sdcard folder, or the
  // expansion file would not be found.
  engine::Application::setPlatform(engine::RuntimePlatform::Android);
  native::AndroidDevice::current().externalStorageDirectory = (store.root() / "sdcard").string();
  store.writeBack("../../sdcard/Android/obb/com.harbor.game/main.1.com.harbor.game.obb",
                  content::ExpansionFile({{"ui.9", version, image("obb")}}));
}

void givenLocalRecord(ABManager& m, int version) {
  // The record goes straight into the local tree through the test access, without passing through
  // the server list. It has the fields name, type, ver and md5, as in the golden tree further
  // down.
  engine::JsonNode rec = engine::JsonNode::object();
  rec.set("name", "ui");
  rec.set("type", static_cast<int>(RecordChange::Downloaded));
  rec.set("ver", version);
  rec.set("md5", "");
  Access::local(m).set("ui", rec);
}

// md5: "" none, "good" the MD5 of `served`, "bad" another one.
void givenServerRecord(ABManager& m, int version, const std::string& md5, const std::string& served) {
  // For "good", the digest is taken over the very bytes the update server sends. "bad" is a
  // well-formed digest of different content, so the download itself succeeds and only the
  // comparison fails.
  std::string digest = md5 == "good"  ? engine::Md5::hexUpper(served)
                       : md5 == "bad" ? engine::Md5::hexUpper("other bytes")
                                      : "";
  m.SetServerVersion("ui", "", version, digest);
}

TEST(ABManagerDecision, SourceIsChosenInOrder) {
  // Examples: server version 4 against local version 3 downloads, while 3 against 3 loads the
  // plain file. An expansion file at 4 matches server version 4 and is used without a download,
  // but one at 3 is too old and the server is asked.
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
    // Each row gets its own Env, destroyed at the end of the iteration, so records, files and
    // singleton state do not carry over to the next row.
    auto fresh = std::make_unique<Env>();
    Env& e = *fresh;
    testing::StoreWorld& store = e.store;
    e.fullPackage = c.full;
    HttpServer& updates = e.server;
    const std::string served = image("server");
    // The file is served in every row, including those that expect no download. Zero hits then
    // shows a decision not to ask.
    updates.serve("/res/ui.9", served);

    givenContainers(store, c.bib, c.review);
    if (c.back) store.writeBack("ui.9", image("back"));
    if (c.force) store.writeForce("ui.9", image("force"));
    if (c.forcedMd5) givenForcedMd5();
    if (c.obbVersion >= 0) givenExpansionFile(store, c.obbVersion);

    // The store is complete before manager() is called; the records are then set in memory on the
    // instance.
    ABManager& m = manager();
    if (c.review) AbcManager::Singleton().Init(true);
    if (c.localVer) givenLocalRecord(m, *c.localVer);
    if (c.serverVer) givenServerRecord(m, *c.serverVer, c.serverMd5, served);

    int calls = 0;
    std::string got = "unset";
    // True only while LoadAB is running. The callback compares it with the expected value, which
    // separates an answer given inside the call from one given in a later frame.
    bool inCall = true;
    m.LoadAB("ui", [&](const std::string& name, BundlePtr bundle) {
      ++calls;
      EXPECT_EQ(name, "ui");
      got = bundle ? bundle->name() : "null";
      EXPECT_EQ(inCall, c.answeredInCall);
    }, c.priority);
    inCall = false;
    // Waiting for the callback alone is not enough: a Sync row is answered inside the call while
    // its download is still under way.
    ASSERT_TRUE(e.run([&] { return calls > 0 && ABDownLoader::Singleton().IsFree(); }));
    // Five extra frames give a wrongly repeated callback the chance to show up in the count.
    store.world.steps(5, 0.05f);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(got, c.source);
    EXPECT_EQ(updates.hits("/res/ui.9") > 0, c.downloads);
    // A good download must be stored as the plain file, byte for byte, even in the Sync rows where
    // the callback got another copy or null.
    if (c.downloads && c.serverMd5 != "bad") {
      EXPECT_EQ(readFile(store.persistent() / "ab/ui.9"), served);
    }
    // Finishing the download moves the record across. With server version 4 and local version 3,
    // the local list then says 4 and the server list answers -1, its value for no record.
    if (c.downloads && c.serverVer && c.serverMd5 != "bad") {
      EXPECT_EQ(m.GetLocalVersion("ui", "", false), *c.serverVer);
      EXPECT_EQ(m.GetServerVersion("ui", ""), -1);
    }
    // Holds for failed and null answers too: no row may leave a callback waiting.
    EXPECT_TRUE(Access::pendingCallbacks(m).empty());
  }
}

TEST_F(ABManagerTest, SyncNeedingTheServerLogsItsLineOnce) {
  store.installContainer({});
  store.writeBack("ui.9", image("back"));
  server.serve("/res/ui.9", image("server"));
  ABManager& m = manager();
  // Version 2 on the server with no local record calls for a download, which a Sync request cannot
  // wait for.
  m.SetServerVersion("ui", "", 2, "");
  std::string got;
  m.LoadAB("ui", [&](const std::string&, BundlePtr b) { got = b ? b->name() : "null"; }, ResPriority::Sync);
  // Checked before any frame is stepped, so the plain file must have been delivered inside LoadAB.
  EXPECT_EQ(got, "back");
  ASSERT_TRUE(run([&] { return ABDownLoader::Singleton().IsFree(); }));
  store.world.steps(5, 0.05f);
  auto errors = log.texts(engine::LogType::Error);
  // Counted after the download has ended, so a repeat of the line at that stage would be caught
  // too.
  EXPECT_EQ(std::count(errors.begin(), errors.end(), "服务器资源无法同步加载, 先从本地读取替代,ui"), 1);
  EXPECT_FALSE(engine::Bundle::IsLoaded("server"));  // nobody waited: nothing loaded
}

TEST_F(ABManagerTest, TwoRequestsShareOneEntryAndBothCallbacksRunOnce) {
  store.installContainer({});
  server.serve("/res/ui.9", image("server"));
  ABManager& m = manager();
  m.SetServerVersion("ui", "", 5, "");
  std::vector<std::string> calls;
  m.LoadAB("ui", [&](const std::string&, BundlePtr b) { calls.push_back("a:" + b->name()); }, ResPriority::Async);
  // The throwing callback sits between the other two. Its exception has to be caught and logged,
  // and must not keep the third callback from running.
  m.LoadAB("ui", [&](const std::string&, BundlePtr) { throw std::runtime_error("callback failed"); }, ResPriority::Async);
  m.LoadAB("ui", [&](const std::string&, BundlePtr b) { calls.push_back("c:" + b->name()); }, ResPriority::Async);
  // Three requests for one name share a single pending entry, and later a single download.
  EXPECT_EQ(Access::pendingCallbacks(m).size(), 1u);
  // Two is the full count here, because the throwing callback adds nothing to the list.
  ASSERT_TRUE(run([&] { return calls.size() == 2; }));
  store.world.steps(5, 0.05f);
  EXPECT_EQ(calls, (std::vector<std::string>{"a:server", "c:server"}));
  EXPECT_EQ(server.hits("/res/ui.9"), 1);
  EXPECT_TRUE(log.contains("callback failed"));
}

TEST_F(ABManagerTest, BundleWithCapitalsIsDownloadedOnlyOnce) {
  store.installContainer({});
  server.serve("/res/UI_Main.9", image("server"));
  ABManager& m = manager();
  m.SetServerVersion("UI_Main", "", 7, "");
  int calls = 0;
  m.LoadAB("UI_Main", [&](const std::string&, BundlePtr b) { calls += b ? 1 : 0; }, ResPriority::Async);
  ASSERT_TRUE(run([&] { return calls == 1 && ABDownLoader::Singleton().IsFree(); }));
  // The record has to move under the name exactly as written. If the key were lowercased on one
  // side only, the server record would stay and the bundle would be fetched again.
  EXPECT_EQ(m.GetLocalVersion("UI_Main", "", false), 7);
  EXPECT_EQ(m.GetServerVersion("UI_Main", ""), -1);
  // Dropping the bundles in memory forces the second request back to the stored copy. The hit
  // count staying at 1 then proves that the file and its record were found.
  for (auto& b : engine::Bundle::AllLoaded()) b->Unload(true);
  m.LoadAB("UI_Main", [&](const std::string&, BundlePtr b) { calls += b ? 1 : 0; }, ResPriority::Async);
  ASSERT_TRUE(run([&] { return calls == 2; }));
  EXPECT_EQ(server.hits("/res/UI_Main.9"), 1);
}

TEST_F(ABManagerTest, RecordOperationsUseTheFolderKey) {
  ABManager& m = manager();
  // Name "ui" and folder "en" form the key "en/ui". The same name without a folder is a different
  // record, hence the -1 below.
  m.SetServerVersion("ui", "en", 3, "AB12");
  EXPECT_EQ(m.GetServerVersion("ui", "en"), 3);
  EXPECT_EQ(m.GetServerVersion("ui", ""), -1);
  EXPECT_EQ(m.GetLocalVersion("ui", "en", true), -1);
  EXPECT_EQ(m.GetLocalMD5("ui", "en", false), "");
  // Unlike the getters, this call takes the whole key, with the folder already in front.
  m.RemoveServerToLocal("en/ui");
  EXPECT_EQ(m.GetLocalVersion("ui", "en", false), 3);
  EXPECT_EQ(m.GetLocalMD5("ui", "en", false), "AB12");
  EXPECT_EQ(m.GetServerVersion("ui", "en"), -1);
  // A name without a dot also finds a record stored with the bundle suffix.
  m.SetServerVersion("map.9", "", 4, "");
  m.RemoveServerToLocal("map");
  EXPECT_EQ(m.GetLocalVersion("map.9", "", false), 4);
  // A missing forced MD5 is nullopt, while a missing local MD5 is an empty string, so callers have
  // to test the two differently.
  EXPECT_EQ(m.GetForceFileMD5("nothing"), std::nullopt);
}

TEST_F(ABManagerTest, DownloadChecksTheMd5OfTheRecordItWillMoveToLocal) {
  ABManager& m = manager();
  m.SetServerVersion("map.9", "", 4, "CAFE");
  m.SetServerVersion("en/ui", "", 2, "BEEF");
  // The downloader gets the MD5 through this hook, which must be set once manager() has returned.
  const auto& expected = ABDownLoader::Singleton().ExpectedMD5;
  ASSERT_TRUE(expected);
  EXPECT_EQ(expected("map"), "CAFE");  // stored with the bundle suffix, as RemoveServerToLocal finds it
  EXPECT_EQ(expected("en/ui"), "BEEF");
  // A name without a record gives an empty string, which is also what a record without an MD5
  // holds.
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

// Covers both directions: the fixed bytes must be read as version 3 with MD5 "M", and the same
// record built through public calls must be written as the same bytes.
TEST_F(ABManagerTest, RecordsMatchGoldenStoredTreeBytes) {
  store.writeConfig("local.conf", storeHex(kGoldenLocal));
  ABManager& m = manager();
  EXPECT_EQ(m.GetLocalVersion("a", "", false), 3);
  EXPECT_EQ(m.GetLocalMD5("a", "", false), "M");

  // The instance's state and the file both have to go; otherwise the second half could pass on the
  // record loaded in the first half.
  Access::reset();
  fs::remove(store.persistent() / "config/local.conf");
  ABManager& fresh = manager();
  fresh.SetServerVersion("a", "", 3, "M");
  fresh.RemoveServerToLocal("a");
  // Only server.conf is awaited, and local.conf is read straight after, so both must be on disk by
  // then.
  ASSERT_TRUE(run([&] { return fs::exists(store.persistent() / "config/server.conf"); }));
  EXPECT_EQ(storeToHex(readFile(store.persistent() / "config/local.conf")), storeToHex(storeHex(kGoldenLocal)));
  // Moving the only record away leaves an empty object in server.conf, not a missing file.
  EXPECT_EQ(storeToHex(readFile(store.persistent() / "config/server.conf")), storeToHex(storeHex(kGoldenEmpty)));
}

TEST_F(ABManagerTest, ThrottledChangeStillReachesTheDisk) {
  server.serve("/res/busy.9", "x");
  // The stalled answer keeps the downloader busy for the whole test, which is the condition for
  // holding a save back.
  server.stall("/res/busy.9", 0, 60s);
  ABManager& m = manager();
  ABDownLoader::Singleton().Load("busy", "", nullptr, nullptr, 1, false);
  ASSERT_FALSE(ABDownLoader::Singleton().IsFree());

  m.SetServerVersion("first", "", 1, "");
  m.RemoveServerToLocal("first");  // the first save always runs
  // Waits for the first save, which opens the window that the second change has to fall into.
  ASSERT_TRUE(run([&] { return Access::localSaveCopy(m).contains("first"); }));
  m.SetServerVersion("second", "", 2, "");
  m.RemoveServerToLocal("second");  // inside the window while the downloader is busy: held back
  EXPECT_FALSE(Access::localSaveCopy(m).contains("second"));
  // The held-back change must leave a flush armed, since no later call in this test would write
  // it.
  EXPECT_TRUE(Access::flushArmed(m));
  // Reads the file itself and not the copy in memory; a tree that cannot be loaded counts as not
  // written.
  auto onDisk = [&] {
    auto tree = engine::StoredTree::Load(store.persistent() / "config/local.conf");
    return tree && tree->contains("second");
  };
  EXPECT_FALSE(onDisk());

  // The window is counted on the world's clock from the first save: 30 s of virtual time.
  store.world.stepFor(20.0, 0.5f);
  // At 20 s of the 30 s window the change must still be waiting.
  EXPECT_FALSE(onDisk());
  // 20 + 10.5 = 30.5 s, just past the window, so the armed flush runs without another record call.
  store.world.stepFor(10.5, 0.5f);
  ASSERT_TRUE(run(onDisk));
  EXPECT_FALSE(Access::flushArmed(m));
  // The stalled request may still be open, so the server is stopped before env is torn down.
  server.stop();
}

TEST_F(ABManagerTest, MarkingAMissingRecordStillSaves) {
  ABManager& m = manager();
  m.SetServerVersion("pending", "", 1, "");
  // No record has this name, so nothing moves, but the call must still write both files. Finding
  // "pending" in server.conf shows that the save took place.
  m.RemoveServerToLocal("never-listed");
  ASSERT_TRUE(run([&] {
    auto tree = engine::StoredTree::Load(store.persistent() / "config/server.conf");
    return tree && tree->contains("pending");
  }));
  EXPECT_TRUE(fs::exists(store.persistent() / "config/local.conf"));
  EXPECT_EQ(Access::changes(m).size(), 0u);
}

TEST_F(ABManagerTest, SaveVersionToDiskWritesAtOnce) {
  ABManager& m = manager();
  // The folder makes the key "lang/x", which is the key looked up in the file below.
  m.SetServerVersion("x", "lang", 9, "FF");
  m.SaveVersionToDisk();
  ASSERT_TRUE(run([&] {
    auto tree = engine::StoredTree::Load(store.persistent() / "config/server.conf");
    return tree && tree->contains("lang/x");
  }));
  auto tree = engine::StoredTree::Load(store.persistent() / "config/server.conf");
  EXPECT_EQ(tree->get("lang/x").get("ver").asInt(), 9);
  // A record still on the server list is stored with type 1; the downloaded one in the golden tree
  // has type 2.
  EXPECT_EQ(tree->get("lang/x").get("type").asInt(), 1);
  EXPECT_EQ(Access::changes(m).size(), 0u);
}

TEST_F(ABManagerTest, WriteFailureDropsBothRecordsAndLogs) {
  store.writeConfig("server.conf", storeHex(kGoldenEmpty));
  // A folder with content stands where local.conf goes, so it cannot be replaced.
  store.writeConfig("local.conf/blocker", "x");
  ABManager& m = manager();
  m.SaveVersionToDisk();
  fs::path errLog = store.persistent() / "config/local.conf_errLog";
  // The log is complete once its closing blank line is there.
  auto complete = [&] {
    // The size is tested first because t.size() - 2 would wrap around for a shorter text.
    std::string t = readFile(errLog);
    return t.size() > 2 && t.compare(t.size() - 2, 2, "\n\n") == 0;
  };
  ASSERT_TRUE(run(complete));
  std::string text = readFile(errLog);
  // rfind with position 0 can match only at the start, so this is a prefix test. The two find
  // calls below search the whole text and do not check the order of the fields.
  EXPECT_EQ(text.rfind("时间:", 0), 0u);
  EXPECT_NE(text.find("\nab列表写入失败，已删除重新下载\nMessage:"), std::string::npos);
  EXPECT_NE(text.find("\nStackTrace:"), std::string::npos);
  EXPECT_EQ(text.substr(text.size() - 2), "\n\n");
  // This file was valid before the call. It is removed all the same, because a failure on one list
  // drops both.
  EXPECT_FALSE(fs::exists(store.persistent() / "config/server.conf"));
}

TEST_F(ABManagerTest, WriteFailureWithoutItsLogFileLogsOneLine) {
  store.writeConfig("server.conf", storeHex(kGoldenEmpty));
  store.writeConfig("local.conf/blocker", "x");
  store.writeConfig("local.conf_errLog/blocker", "x");  // the error log cannot be opened either
  ABManager& m = manager();
  m.SaveVersionToDisk();
  // Failing to open the error log must not stop the removal of the records.
  EXPECT_FALSE(fs::exists(store.persistent() / "config/server.conf"));
  auto errors = log.texts(engine::LogType::Error);
  auto saveFailed = [](const std::string& line) {
    // The line has to name the error log as well as the save, so it can be told apart from other
    // errors.
    return line.rfind("Failed to save the version records '", 0) == 0 && line.find("_errLog") != std::string::npos;
  };
  EXPECT_EQ(std::count_if(errors.begin(), errors.end(), saveFailed), 1);
}

TEST_F(ABManagerTest, WriteFailureLogNamesTheStepThatFailed) {
  store.writeConfig("local.conf/blocker", "x");
  manager().SaveVersionToDisk();
  // No frames are stepped first: manager() makes saves run inside the call, so the log is already
  // complete.
  std::string text = readFile(store.persistent() / "config/local.conf_errLog");
  size_t at = text.find("\nStackTrace:");
  ASSERT_NE(at, std::string::npos);
  // "\nStackTrace:" is 12 characters long, so at + 12 is the first character of the field's value.
  EXPECT_NE(text.substr(at + 12, 2), "\n\n");  // the field holds a trace, not nothing
  // The search starts at the trace, so a mention of the file in the message part does not count.
  EXPECT_NE(text.find("local.conf", at), std::string::npos);
}

TEST_F(ABManagerTest, UnreadableRecordsAreLoggedAndEmpty) {
  store.writeConfig("local.conf", "\x02\xff\xff\xff\x7f");
  store.writeConfig("server.conf", storeHex("0300"));  // a text root, not an object
  ABManager& m = manager();
  // Both trees must end up as objects, so that records can still be added after a failed load.
  EXPECT_EQ(Access::local(m).size(), 0u);
  EXPECT_TRUE(Access::local(m).isObject());
  EXPECT_TRUE(Access::server(m).isObject());
  // Only a lower bound: the test does not fix how many lines the two bad files produce.
  EXPECT_GE(log.count(engine::LogType::Error), 1u);
}

}  // namespace
}  // namespace harbor
