/*
 * Runs ABDownLoader against a local HTTP server and a temporary folder, and checks requests, files
 * and callbacks. Nothing is downloaded until SetDownloadEnable(true); Load() then queues a key,
 * runners fetch it as the world's frames advance, and the file is written before success is
 * reported. The write hook and the callbacks made by ok() and failed() add to one event list, so
 * their order can be compared. Tests that depend on timing hold a response back with gate() and
 * let it go with release(). The runner limit, the write-error tip and the paths are static, so the
 * fixture sets and restores them around each test.
 */
#include "resources/ab_down_loader.h"

#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>
#include <zlib.h>

#include "platform/engine/console_log.h"
#include "platform/engine/md5.h"
#include "platform/engine/scene_object.h"
#include "platform/engine/web_request.h"
#include "resources/path_util.h"
#include "support/http_server.h"
#include "support/store_test_access.h"
#include "support/temp_dir.h"
#include "support/web_misbehaviour.h"
#include "support/web_world.h"

namespace harbor {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using engine::WebRequest;
using testing::HttpServer;
using testing::ScopedWebLimits;
using testing::TempDir;
using testing::WebWorld;

// A bundle image with no assets, written field by field (little-endian, CRC-32 at the end).
std::string emptyBundle(const std::string& name) {
  std::string b = "HBDL";
  auto u16 = [&](uint32_t v) { b += char(v & 0xFF); b += char((v >> 8) & 0xFF); };
  auto u32 = [&](uint32_t v) { u16(v & 0xFFFF); u16(v >> 16); };
  // Covers the mark, this length field, two 2-byte fields, the name, a 4-byte field and the
  // checksum: 20 bytes plus the name. A name of 1000 characters makes 1020 bytes, the figure
  // expected in an error text below.
  uint32_t total = 4 + 4 + 2 + 2 + uint32_t(name.size()) + 4 + 4;
  u32(total);
  u16(1);
  u16(uint32_t(name.size()));
  b += name;
  u32(0);
  // The checksum covers all bytes before it, so it has to be added last.
  u32(uint32_t(crc32(0, reinterpret_cast<const Bytef*>(b.data()), uInt(b.size()))));
  return b;
}

// A file that cannot be opened reads as an empty string, so comparing with expected content also
// shows that the file exists.
std::string readFile(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

struct Outcome {
  std::vector<std::string> events;  // "ok:<folder>|<name>", "fail:<folder>|<name>|<bundle?>"
};

class ABDownLoaderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    savedMax = ABDownLoader::MaxCoroutineNum;
    PathUtilTestAccess::reset();
    PathUtil::Setup((dir.path() / "pkg").string() + "/", (dir.path() / "data").string());
    loader->SetDownLoadServers({server.url("/res/")});
    // Stands in for the bundle manager, which is told of each key once its file is written.
    loader->OnWriteComplete = [this](const std::string& key) {
      writes.push_back(key);
      events.push_back("wrote:" + key);
    };
    // This static hook captures the fixture, which is why TearDown() clears it. Both answers must
    // be callable when it is invoked.
    ABDownLoader::TipWriteFileError = [this](const std::string& seg, std::function<void()> yes,
                                             std::function<void()> no) {
      tips.push_back(seg);
      EXPECT_TRUE(yes && no);
    };
  }
  void TearDown() override {
    ABDownLoader::MaxCoroutineNum = savedMax;
    ABDownLoader::TipWriteFileError = nullptr;
    loader.reset();
    PathUtilTestAccess::reset();
  }

  // The tag is copied into the callback, which runs long after this call. Different tags show
  // which of several loads of one key was answered.
  ABDownLoader::SuccessCallback ok(std::string tag = "ok") {
    return [this, tag](const std::string& name, const std::string& folder) {
      events.push_back(tag + ":" + folder + "|" + name);
    };
  }
  // Writes "null" when no bundle comes with the failure, otherwise the name of the bundle that
  // could be opened from memory.
  ABDownLoader::FailedCallback failed(std::string tag = "fail") {
    return [this, tag](const std::string& name, const std::string& folder, std::shared_ptr<engine::Bundle> b) {
      events.push_back(tag + ":" + folder + "|" + name + "|" + (b ? b->name() : "null"));
    };
  }
  // Runs frames until nothing is pending. A false result means the loader did not become free in
  // time.
  bool settle() {
    return world.runUntil([&] { return loader->IsFree(); }, 0.05f);
  }
  fs::path back(const std::string& rel) const { return fs::path(PathUtil::abBackPath) / rel; }

  engine::LogCapture log;
  // These limits hold for the whole test, except where an inner ScopedWebLimits replaces them for
  // a while.
  ScopedWebLimits patient{ScopedWebLimits::patient()};
  TempDir dir;
  WebWorld world;
  HttpServer server;
  std::unique_ptr<ABDownLoader> loader = std::make_unique<ABDownLoader>();
  std::vector<std::string> events, writes, tips;
  int savedMax = 5;
};

TEST_F(ABDownLoaderTest, MergedLoadsDownloadOnceAndSucceedAfterTheWrite) {
  server.serve("/res/ui_main.9", "bundle bytes");
  loader->SetDownloadEnable(true);
  loader->Load("ui_main", "", ok("a"), failed(), 3, false);
  // The second load arrives while the first is pending, so it joins that request. One download
  // then answers both callbacks, in the order of the calls.
  loader->Load("ui_main", "", ok("b"), failed(), 3, false);
  EXPECT_FALSE(loader->IsFree());
  ASSERT_TRUE(settle());
  EXPECT_EQ(events, (std::vector<std::string>{"wrote:ui_main", "a:|ui_main", "b:|ui_main"}));
  // A key without a dot is requested as a file ending in ".9", and the version passed to Load()
  // follows as the query.
  EXPECT_EQ(server.targets(), (std::vector<std::string>{"/res/ui_main.9?3"}));
  EXPECT_EQ(readFile(back("ui_main.9")), "bundle bytes");
  EXPECT_TRUE(log.contains("资源下载开关>True"));
}

TEST_F(ABDownLoaderTest, ImportantLoadIsDownloadedBeforeEarlierOnes) {
  ABDownLoader::MaxCoroutineNum = 1;
  for (auto p : {"/res/a.9", "/res/b.9", "/res/c.9"}) server.serve(p, p);
  loader->SetDownloadEnable(true);
  loader->Load("a", "", ok(), failed(), 1, false);
  loader->Load("b", "", ok(), failed(), 1, false);
  loader->Load("c", "", ok(), failed(), 1, true);
  ASSERT_TRUE(settle());
  // With one runner, a is already taken when the others arrive. The important c overtakes b, which
  // still waits, but does not interrupt a.
  EXPECT_EQ(server.targets(), (std::vector<std::string>{"/res/a.9?1", "/res/c.9?1", "/res/b.9?1"}));
  // The runner is not ended when the queue is empty; it stays for later loads.
  EXPECT_EQ(loader->nowCoroutineNum(), 1);
}

TEST_F(ABDownLoaderTest, DisabledLoadFailsAtOnceAndIsStillDownloadedOnceEnabled) {
  server.serve("/res/later.9", "later");
  loader->Load("later", "", ok(), failed(), 2, false);
  EXPECT_EQ(events, (std::vector<std::string>{"fail:|later|null"}));
  // Two seconds of frames pass without a request going out, while the loader still counts the key
  // as pending.
  world.runFor(2.0f, 0.1f, 0ms);
  EXPECT_EQ(WebRequest::liveCount(), 0u);
  EXPECT_FALSE(loader->IsFree());
  loader->SetDownloadEnable(true);
  ASSERT_TRUE(settle());
  // Its callbacks were dropped, but the write still reaches the bundle manager's hook.
  EXPECT_EQ(events, (std::vector<std::string>{"fail:|later|null", "wrote:later"}));
  EXPECT_EQ(readFile(back("later.9")), "later");
}

TEST_F(ABDownLoaderTest, DisablingFailsPendingRequestsWithTheirFolder) {
  server.serve("/res/en/ui.9", "x");
  server.stall("/res/en/ui.9", 0, 5s);
  loader->SetDownloadEnable(true);
  loader->Load("ui", "en", ok(), failed(), 1, false);
  // The pending load fails within this call, as no frame runs before the check below.
  loader->SetDownloadEnable(false);
  EXPECT_EQ(events, (std::vector<std::string>{"fail:en|ui|null"}));
  EXPECT_TRUE(log.contains("资源下载开关>False"));
  // The failed load is still kept for a later download, so the loader becomes free only by
  // clearing it.
  loader->ClearAll();
  EXPECT_TRUE(loader->IsFree());
  EXPECT_FALSE(loader->downloadEnable());
}

TEST_F(ABDownLoaderTest, EveryKeyFormCompletesUnderItsOwnKey) {
  struct Case {
    const char* name;
    const char* resName;
    const char* folder;
    const char* served;
    const char* file;
  };
  // A key without a dot gains ".9", and one with a dot anywhere is used as it stands, so "a.b.c"
  // is both the request and the file. A folder goes in front: "ui" in "en" is requested, stored
  // and reported under "en/".
  const Case cases[] = {
      {"no dot", "ui_main", "", "/res/ui_main.9", "ui_main.9"},
      {"extension", "cb_pkg.bytes", "", "/res/cb_pkg.bytes", "cb_pkg.bytes"},
      {"language folder", "ui", "en", "/res/en/ui.9", "en/ui.9"},
      {"slash in the name", "ui/main", "", "/res/ui/main.9", "ui/main.9"},
      {"dots in the name", "a.b.c", "", "/res/a.b.c", "a.b.c"},
  };
  loader->SetDownloadEnable(true);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    events.clear();
    // The case's name serves as the content, so a file left by another case cannot be taken for
    // this one.
    server.serve(c.served, c.name);
    loader->Load(c.resName, c.folder, ok(), failed(), 1, false);
    ASSERT_TRUE(settle());
    std::string key = std::string(c.folder).empty() ? c.resName : std::string(c.folder) + "/" + c.resName;
    EXPECT_EQ(events, (std::vector<std::string>{"wrote:" + key, std::string("ok:") + c.folder + "|" + c.resName}));
    EXPECT_EQ(readFile(back(c.file)), c.name);
  }
}

TEST_F(ABDownLoaderTest, WriteFailureReportsTheBundleFromMemoryAndTipsWhenNothingElseIsPending) {
  // Files stand where the folders should be, so the writes cannot succeed.
  dir.write("data/ab/en", "not a folder");
  dir.write("data/ab/fr", "not a folder");
  server.serve("/res/en/ui.9", emptyBundle("en_ui"));
  server.serve("/res/fr/ui.9", emptyBundle("fr_ui"));
  server.serve("/res/slow.9", "slow and steady");  // held back until "fr/ui" has failed
  server.gate("/res/slow.9");
  loader->SetDownloadEnable(true);
  loader->Load("slow", "", ok(), failed(), 1, false);
  loader->Load("ui", "fr", ok(), failed(), 1, false);
  ASSERT_TRUE(world.runUntil([&] { return !events.empty(); }, 0.05f));
  // The write failed, but the bytes were complete. The bundle is opened from them in memory and
  // handed to the failure callback, as its name "fr_ui" shows.
  EXPECT_EQ(events, (std::vector<std::string>{"fail:fr|ui|fr_ui"}));
  EXPECT_TRUE(tips.empty());  // "slow" is still pending
  // The body is 15 bytes long, so this releases all of it.
  server.release("/res/slow.9", 15);
  ASSERT_TRUE(settle());
  // By now nothing is pending, yet the last download was written properly, so the earlier failure
  // brings no tip afterwards.
  EXPECT_TRUE(tips.empty());

  events.clear();
  // This time the failing write is the only load, so the user is asked through the tip.
  loader->Load("ui", "en", ok(), failed(), 1, false);
  ASSERT_TRUE(settle());
  EXPECT_EQ(events, (std::vector<std::string>{"fail:en|ui|en_ui"}));
  EXPECT_EQ(tips, (std::vector<std::string>{"ABDownLoader"}));
  EXPECT_EQ(writes, (std::vector<std::string>{"slow"}));
  EXPECT_EQ(readFile(dir.path() / "data/ab/en"), "not a folder");
}

TEST_F(ABDownLoaderTest, FailedWriteKeepsThePreviousBundleWhole) {
  // A folder with content stands where the new file would be renamed to.
  dir.write("data/ab/keep.9/old", "previous");
  server.serve("/res/keep.9", "new bytes");
  loader->SetDownloadEnable(true);
  loader->Load("keep", "", ok(), failed(), 2, false);
  ASSERT_TRUE(settle());
  // The served bytes are not a bundle, so unlike in the test above there is nothing to open from
  // memory.
  EXPECT_EQ(events, (std::vector<std::string>{"fail:|keep|null"}));
  EXPECT_EQ(readFile(back("keep.9/old")), "previous");
  // The new bytes go to a ".part" file that is renamed at the end. When the rename fails, this
  // file must be removed and the old content left alone.
  EXPECT_FALSE(fs::exists(back("keep.9.part")));
  EXPECT_TRUE(writes.empty());
}

TEST_F(ABDownLoaderTest, NetworkErrorFailsWithoutTouchingTheFile) {
  // The server has nothing under this name and answers 404; that answer must not replace the copy
  // on disk.
  dir.write("data/ab/gone.9", "old copy");
  loader->SetDownloadEnable(true);
  loader->Load("gone", "", ok(), failed(), 4, false);
  ASSERT_TRUE(settle());
  EXPECT_EQ(events, (std::vector<std::string>{"fail:|gone|null"}));
  EXPECT_TRUE(log.contains("HTTP/1.1 404 Not Found," + server.url("/res/gone.9?4")));
  EXPECT_EQ(readFile(back("gone.9")), "old copy");
  EXPECT_TRUE(writes.empty());
}

TEST_F(ABDownLoaderTest, BytesMustMatchTheExpectedMd5) {
  server.serve("/res/good.9", "good");
  server.serve("/res/bad.9", "tampered");
  // An empty hash means there is nothing to compare with, and the bytes are accepted. For "bad"
  // the hash belongs to other content than the server sends.
  loader->ExpectedMD5 = [](const std::string& key) {
    return key == "nocheck" ? std::string() : engine::Md5::hexLower(key == "good" ? "good" : "original");
  };
  server.serve("/res/nocheck.9", "anything");
  loader->SetDownloadEnable(true);
  loader->Load("good", "", ok(), failed(), 1, false);
  loader->Load("bad", "", ok(), failed(), 1, false);
  loader->Load("nocheck", "", ok(), failed(), 1, false);
  ASSERT_TRUE(settle());
  // The three downloads run side by side and may finish in any order, so the events are sorted
  // before they are compared.
  std::sort(events.begin(), events.end());
  EXPECT_EQ(events, (std::vector<std::string>{"fail:|bad|null", "ok:|good", "ok:|nocheck", "wrote:good",
                                              "wrote:nocheck"}));
  EXPECT_FALSE(fs::exists(back("bad.9")));
  EXPECT_TRUE(log.contains("Failed to accept bundle 'bad': MD5 "));
}

TEST_F(ABDownLoaderTest, MisbehavingServersFailTheDownloadAndFreeTheRunner) {
  // With a single runner, the good download can only succeed if the bad one has given the runner
  // back.
  ABDownLoader::MaxCoroutineNum = 1;
  loader->MaxBundleBytes = testing::kTestBodyCap;
  loader->SetDownloadEnable(true);
  // The name makes the bundle 1020 bytes long, enough to cut it off well behind its header, as the
  // 600-byte case does.
  const std::string whole = emptyBundle(std::string(1000, 'n'));
  std::vector<testing::Misbehaviour> cases = testing::misbehaviours();
  // No MD5 to check against: the bundle's own length shows it is cut short.
  cases.push_back({"bundle cut short, Content-Length to match",
                   [](HttpServer& s, const std::string& p, const std::string& body) { s.serve(p, body.substr(0, 600)); },
                   testing::Drive::Hold, "", "received 600 bytes of a bundle of 1020 bytes"});
  cases.push_back({"bundle cut inside its header",
                   [](HttpServer& s, const std::string& p, const std::string&) { s.serve(p, "HB"); },
                   testing::Drive::Hold, "", "received 2 bytes of a bundle of unknown length"});
  cases.push_back({"empty bundle", [](HttpServer& s, const std::string& p, const std::string&) { s.serve(p, ""); },
                   testing::Drive::Hold, "", "the body is empty"});
  const std::size_t idle = WebRequest::liveCount();
  int n = 0;
  for (const testing::Misbehaviour& c : cases) {
    SCOPED_TRACE(c.name);
    log.clear();
    events.clear();
    // The counter goes up in the first name, and the second uses the new value, so each case has
    // its own pair of keys.
    const std::string bad = "bad" + std::to_string(++n), good = "good" + std::to_string(n);
    c.setup(server, "/res/" + bad + ".9", whole);
    server.serve("/res/" + good + ".9", whole);
    {
      // Only the misbehaving request runs under the case's limits: they are taken at its start,
      // once the runner wakes.
      ScopedWebLimits limits{testing::limitsFor(c.drive)};
      loader->Load(bad, "", ok(), failed(), 1, false);
      // Waits until the request has started, or has already failed, before the limits of this case
      // end with the block.
      ASSERT_TRUE(world.runUntil([&] { return WebRequest::liveCount() > idle || !events.empty(); }, 0.1f, 0ms));
    }
    // Queued behind the bad key, so the first event to arrive must be the failure.
    loader->Load(good, "", ok(), failed(), 1, false);
    ASSERT_TRUE(testing::driveUntil(world, server, "/res/" + bad + ".9", c.drive, [&] { return !events.empty(); }));
    EXPECT_EQ(events, (std::vector<std::string>{"fail:|" + bad + "|null"}));
    EXPECT_TRUE(log.contains(c.downloaderError));
    EXPECT_TRUE(log.contains(server.url("/res/" + bad + ".9?1")));
    ASSERT_TRUE(settle());  // the one runner goes on to the next bundle
    EXPECT_EQ(events, (std::vector<std::string>{"fail:|" + bad + "|null", "wrote:" + good, "ok:|" + good}));
    EXPECT_EQ(loader->nowCoroutineNum(), 1);
    EXPECT_EQ(WebRequest::liveCount(), idle);  // every body given back
    EXPECT_FALSE(fs::exists(back(bad + ".9")));
    EXPECT_FALSE(fs::exists(back(bad + ".9.part")));
  }
}

TEST_F(ABDownLoaderTest, SilentServersCannotHoldEveryRunner) {
  // Before any limit, five silent downloads held all five runners for ever.
  loader->SetDownloadEnable(true);
  {
    // The silent requests start under strict limits; "later" starts once a runner is free.
    ScopedWebLimits strict{testing::strictLimits()};
    for (int i = 0; i < ABDownLoader::MaxCoroutineNum; ++i) {
      server.silent("/res/s" + std::to_string(i) + ".9");
      loader->Load("s" + std::to_string(i), "", ok(), failed(), 1, false);
    }
    // The server must have seen every request before the strict limits end; one that started later
    // would run under the patient ones.
    ASSERT_TRUE(world.holdUntil([&] { return (int)server.targets().size() == ABDownLoader::MaxCoroutineNum; }));
  }
  server.serve("/res/later.9", "later");
  loader->Load("later", "", ok(), failed(), 1, false);
  // All runners are taken by silent requests, so this success requires that one of them was given
  // up first.
  ASSERT_TRUE(world.runUntil([&] { return std::count(events.begin(), events.end(), "ok:|later") == 1; }, 0.1f, 1ms));
  // Counts the events that begin with the text, which are the failures of the five silent keys;
  // "later" does not match.
  EXPECT_EQ(std::count_if(events.begin(), events.end(), [](auto& e) { return e.rfind("fail:|s", 0) == 0; }), 5);
}

TEST_F(ABDownLoaderTest, DownloadEndedByTheSchedulerFailsAndLaterLoadsStartAfresh) {
  ABDownLoader::MaxCoroutineNum = 1;
  server.serve("/res/k.9", "k");
  server.gate("/res/k.9");
  server.serve("/res/q.9", "q");
  loader->SetDownloadEnable(true);
  loader->Load("k", "", ok("k1"), failed(), 1, false);
  loader->Load("q", "", ok("q1"), failed(), 1, false);
  // The download must be under way before its runner is stopped, or the test would only cover a
  // waiting load.
  ASSERT_TRUE(world.holdUntil([&] { return server.hits("/res/k.9") == 1; }));

  engine::SceneObject* launcher = world.world().find("Launcher");
  // The runners live on this object, so deactivating it ends them at once and frees the request.
  // The failure callback follows with the next frame.
  launcher->setActive(false);
  EXPECT_EQ(loader->nowCoroutineNum(), 0);
  EXPECT_EQ(WebRequest::liveCount(), 0u);
  world.frame();
  EXPECT_EQ(events, (std::vector<std::string>{"fail:|k|null"}));
  EXPECT_TRUE(log.contains("Failed to download 'k': its runner ended before the download did."));
  EXPECT_FALSE(loader->IsFree());  // q still waits

  launcher->setActive(true);
  server.release("/res/k.9", 1);
  // A merge into the waiting q starts a runner, as nothing else would; k is a new request.
  loader->Load("q", "", ok("q2"), failed(), 1, false);
  loader->Load("k", "", ok("k2"), failed(), 1, false);
  ASSERT_TRUE(settle());
  // The first callback of k was answered by the failure and does not run again. The waiting q was
  // never failed, so both of its loads succeed with one download.
  EXPECT_EQ(events, (std::vector<std::string>{"fail:|k|null", "wrote:q", "q1:|q", "q2:|q", "wrote:k", "k2:|k"}));
  EXPECT_EQ(readFile(back("k.9")), "k");
  EXPECT_EQ(loader->nowCoroutineNum(), 1);
}

TEST_F(ABDownLoaderTest, ClearAllThenLoadOfTheSameKeyLeavesNoTaskWaitingForEver) {
  // Two tasks of one key download at once; each may wait only on its own write.
  ABDownLoader::MaxCoroutineNum = 2;
  server.serve("/res/k.9", "k bytes");
  server.gate("/res/k.9");
  loader->SetDownloadEnable(true);
  loader->Load("k", "", ok("old"), failed("old"), 1, false);
  ASSERT_TRUE(world.holdUntil([&] { return server.hits("/res/k.9") == 1; }));
  loader->ClearAll();
  loader->SetDownloadEnable(true);
  loader->Load("k", "", ok("new"), failed("new"), 1, false);
  // A second request for the key goes out while the first is still held, so the new load did not
  // join the cleared one.
  ASSERT_TRUE(world.holdUntil([&] { return server.hits("/res/k.9") == 2; }));
  server.release("/res/k.9", 7);
  // Two tasks of the key finish here, so being free is not taken alone as a sign that both have
  // reported.
  ASSERT_TRUE(world.runUntil([&] { return loader->IsFree() && events.size() >= 3; }, 0.05f));
  EXPECT_EQ(std::count(events.begin(), events.end(), "new:|k"), 1);
  EXPECT_EQ(readFile(back("k.9")), "k bytes");
  // Both runners are free again: two more downloads run side by side.
  for (auto p : {"/res/x.9", "/res/y.9"}) {
    server.serve(p, p);
    server.gate(p);
  }
  loader->Load("x", "", ok(), failed(), 1, false);
  loader->Load("y", "", ok(), failed(), 1, false);
  // Both requests reach the server while neither has been released, which a single working runner
  // could not achieve.
  ASSERT_TRUE(world.runUntil([&] { return server.hits("/res/x.9") == 1 && server.hits("/res/y.9") == 1; }, 0.05f));
  server.release("/res/x.9", 8);
  server.release("/res/y.9", 8);
  ASSERT_TRUE(settle());
}

TEST_F(ABDownLoaderTest, IsFreeOnlyOnceTheLastCallbackHasRun) {
  server.serve("/res/k.9", "k");
  loader->SetDownloadEnable(true);
  EXPECT_TRUE(loader->IsFree());
  std::vector<bool> freeSeen;
  loader->Load("k", "", [&](const std::string&, const std::string&) { freeSeen.push_back(loader->IsFree()); },
               failed(), 1, false);
  EXPECT_FALSE(loader->IsFree());
  bool busyWhileWriting = true;
  // The condition is checked as frames run, up to the callback. A single free answer before it
  // turns the flag false for good, which catches a loader that counts as free while the file is
  // still being written.
  ASSERT_TRUE(world.runUntil([&] {
    if (!freeSeen.empty()) return true;
    busyWhileWriting = busyWhileWriting && !loader->IsFree();
    return false;
  }, 0.02f));
  EXPECT_TRUE(busyWhileWriting);
  EXPECT_TRUE(loader->IsFree());
}

TEST_F(ABDownLoaderTest, UnsafeKeysAndMissingServersFailCleanly) {
  loader->SetDownloadEnable(true);
  // Names that lead out of the download folder are refused inside Load(). The failure comes
  // without a frame passing, and nothing stays queued.
  loader->Load("../../escape", "", ok(), failed(), 1, false);
  loader->Load("x", "..", ok(), failed(), 1, false);
  EXPECT_EQ(events, (std::vector<std::string>{"fail:|../../escape|null", "fail:..|x|null"}));
  EXPECT_TRUE(loader->IsFree());
  EXPECT_TRUE(log.contains("unsafe name"));

  // With no server configured the address is empty and the lack is logged.
  loader->SetDownLoadServers({});
  EXPECT_EQ(loader->getDownloadUrl(), "");
  EXPECT_TRUE(log.contains("没有找到下载地址 > ABDownloader"));
}

TEST_F(ABDownLoaderTest, WritesOnTheCallingThreadWhenAsked) {
  // The file is now written on the calling thread instead of a background one, and the order stays
  // the same: the write hook first, then success.
  loader->WriteFileInBackThread = false;
  server.serve("/res/sync.9", "s");
  loader->SetDownloadEnable(true);
  loader->Load("sync", "", ok(), failed(), 1, false);
  ASSERT_TRUE(settle());
  EXPECT_EQ(events, (std::vector<std::string>{"wrote:sync", "ok:|sync"}));
}

}  // namespace
}  // namespace harbor
