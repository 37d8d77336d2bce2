/*
 * Follows the background download of bundles from the list to the files on disk. publish() serves
 * a list with its bundles, load() fetches the list, and BeginBackDownload queues what is missing
 * after 3 s, with a watch over the queue every 10 s from then on. The web calls advance this time,
 * so the length and order of the waits decide what a test sees. The list and the downloader hold
 * static state, which the fixture resets on both sides of a test.
 */
#include "startup/back_file_list.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/engine/device.h"
#include "platform/engine/md5.h"
#include "resources/ab_down_loader.h"
#include "resources/ab_manager.h"
#include "resources/path_util.h"
#include "startup/local_config.h"
#include "support/startup_access.h"
#include "support/ab_down_loader_test_access.h"
#include "support/ab_manager_test_access.h"
#include "support/http_server.h"
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#include "support/startup_fixture.h"
#pragma GCC diagnostic pop

namespace harbor {


namespace {

namespace fs = std::filesystem;
using engine::JsonNode;

struct Record {
  std::string res;
  std::string bytes;
  int level = 1;
  int ver = 2;
};

std::string md5(const std::string& b) { return engine::Md5::hexUpper(b); }

std::string readBytes(const fs::path& p) {
  // A file that cannot be opened reads as an empty string, so a comparison with real content still
  // fails.
  std::ifstream in(p, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

class BackFileListTest : public ::testing::Test, public testing::StartupFixture {
 protected:
  BackFileListTest() {
    BackFileListTestAccess::reset();
    ABDownLoaderTestAccess::Reset();
    PathUtil::resLanguage = "en";
    LocalConfig::Singleton().FullPackage = false;
    // One download at a time makes the order of requests equal the order of the queue.
    ABDownLoader::MaxCoroutineNum = 1;
    // Simulated seconds pass faster than the real server answers, so an ordinary limit would
    // expire too early.
    loader->TimeOut = 1e9f;
    BackFileList::Loader = loader.get();
  }
  ~BackFileListTest() override {
    BackFileListTestAccess::reset();
    ABDownLoaderTestAccess::Reset();
    ABDownLoader::MaxCoroutineNum = 5;
    // The loader belongs to the fixture and is destroyed right after this body, so the static
    // pointer must not keep it.
    BackFileList::Loader = nullptr;
  }

  // A name without a dot gets the suffix .9: high becomes /ab/high.9, while a name such as
  // x.bbytes stays as it is. back() applies the same rule to the file on disk.
  static std::string route(const std::string& res) { return "/ab/" + res + (res.find('.') == std::string::npos ? ".9" : ""); }

  void publish(const std::vector<Record>& records) {
    JsonNode arr = JsonNode::array();
    for (const Record& r : records) {
      JsonNode n = JsonNode::object();
      n.set("res", r.res);
      n.set("md5", md5(r.bytes));
      n.set("ver", r.ver);
      n.set("size", static_cast<int>(r.bytes.size()));
      n.set("level", r.level);
      arr.add(std::move(n));
      // Records that should be skipped are served as well, so a wrong request for one would
      // succeed and appear in bundleTargets().
      server.serve(route(r.res), r.bytes);
    }
    JsonNode root = JsonNode::object();
    root.set("files", std::move(arr));
    server.serve("/back/list.json", root.dump());
  }
  // Fetches the list and waits for its callback.
  BackFileList& load() {
    BackFileList& list = BackFileList::Singleton();
    list.Reset(1);
    list.SetUrlList({server.url("/back/list.json")});
    list.SetDownloadUrl({server.url("/ab/")});
    list.CheckUpdate([this] { ++done; }, false);
    // done is not zeroed, so only the first load of a test really waits for the callback.
    EXPECT_TRUE(web.runUntil([&] { return done > 0; }, 0.1f, std::chrono::milliseconds(1), std::chrono::seconds(5))) << allLines();
    return list;
  }
  std::vector<std::string> bundleTargets() const {
    std::vector<std::string> out;
    for (const auto& t : server.targets())
      if (t.rfind("/ab/", 0) == 0) out.push_back(t.substr(0, t.find('?')));
    return out;
  }
  fs::path back(const std::string& res) const {
    return persistent() / "ab" / (res + (res.find('.') == std::string::npos ? ".9" : ""));
  }

  testing::HttpServer server;
  std::unique_ptr<WWWLoader> loader = std::make_unique<WWWLoader>(root() / "www");
  int done = 0;
};

TEST_F(BackFileListTest, TheListIsFetchedWithTicksAndRefetchedEveryThreeSecondsWhileItFails) {
  publish({{"a", "A"}});
  // Two failures and then an answer make three requests, while the callback runs once, for the
  // success.
  server.failFirst("/back/list.json", 2);
  BackFileList& list = BackFileList::Singleton();
  list.Reset(1);
  list.SetUrlList({server.url("/back/list.json")});
  list.CheckUpdate([this] { ++done; }, false);
  ASSERT_TRUE(web.runUntil([&] { return log.contains("偷跑列表下载失败，请检查网络链接"); })) << allLines();
  EXPECT_EQ(server.hits("/back/list.json"), 1);
  // 2.5 s after the failure is still within the 3 s wait, so no second request may have gone out.
  web.runFor(2.5f);
  EXPECT_EQ(server.hits("/back/list.json"), 1);
  ASSERT_TRUE(web.runUntil([&] { return done > 0; }));
  EXPECT_EQ(server.hits("/back/list.json"), 3);
  EXPECT_EQ(done, 1);
  EXPECT_TRUE(list.IsFileListLoaded());
  for (const auto& t : server.targets()) {
    SCOPED_TRACE(t);
    ASSERT_EQ(t.rfind("/back/list.json?", 0), 0u);
    const std::string ticks = t.substr(std::string("/back/list.json?").size());
    EXPECT_GT(ticks.size(), 15u);
    EXPECT_EQ(ticks.find_first_not_of("0123456789"), std::string::npos);
  }
}

TEST_F(BackFileListTest, MissingBundlesAreFetchedHighestLevelFirstAndCountedAsLoaded) {
  publish({{"low", "L", 1}, {"high", "HH", 9}, {"same", "S", 5}, {"forced", "F", 7},
           {"fr/other", "O", 8}, {"en/ui", "UI", 3}, {"mid", "MMM", 5}});
  ABManager& manager = ABManager::Singleton();
  // The local version 1 is older than the listed 2, yet the bundle is not fetched, because its md5
  // is the same.
  JsonNode local = JsonNode::object();
  local.set("ver", 1);
  local.set("md5", md5("S"));
  ABManagerTestAccess::local(manager).set("same", local);
  JsonNode force = JsonNode::object();
  force.set("md5", md5("F"));
  // The forced records are keyed with the suffix, the local ones above by the bare name.
  ABManagerTestAccess::force(manager).set("forced.9", force);
  BackFileList& list = load();
  // low 1, high 2, en/ui 2 and mid 3 bytes make 8. same and forced are already present, and
  // fr/other belongs to a language other than en.
  EXPECT_EQ(list.totalSize(), 1 + 2 + 2 + 3);
  list.BeginBackDownload();
  EXPECT_TRUE(list.IsDownloading());
  // Still inside the 3 s before the queue is filled.
  web.runFor(2.5f);
  EXPECT_TRUE(bundleTargets().empty());
  ASSERT_TRUE(web.runUntil([&] { return bundleTargets().size() == 4 && list.isAllLoaded(); }));
  // Levels 9, 5, 3 and 1, whatever their order in the list.
  EXPECT_EQ(bundleTargets(), (std::vector<std::string>{route("high"), route("mid"), route("en/ui"), route("low")}));
  EXPECT_EQ(list.getLoadedSize(), list.totalSize());
  EXPECT_EQ(readBytes(back("high")), "HH");
  EXPECT_EQ(readBytes(back("en/ui")), "UI");
  EXPECT_TRUE(log.contains("-----------偷跑长度,4"));
  // The next watch finds nothing left.
  web.runFor(10.5f);
  EXPECT_TRUE(log.contains("-----------偷跑已完成"));
}

TEST_F(BackFileListTest, AStalledQueueIsClearedAndRefilledByTheWatchButPausedWhileTheDiskIsLow) {
  publish({{"stuck", std::string(4096, 's'), 2}, {"ok", "K", 1}});
  server.stall(route("stuck"), 10, std::chrono::seconds(30));
  ABDownLoader::MaxCoroutineNum = 5;  // the stalled runner keeps its place; a new one takes the refill
  BackFileList& list = load();
  list.BeginBackDownload();
  ASSERT_TRUE(web.runUntil([&] { return server.hits(route("stuck")) == 1; }));
  // First watch (13 s): no earlier count to compare with; second (23 s): nothing moved, so the
  // queue is cleared, but the low disk holds the refill for 15 s.
  web.runFor(12.5f);
  // The request went out about 3 s after the start, so 12.5 s more is about 15.5 s: past the first
  // watch and short of the second.
  EXPECT_EQ(server.hits(route("stuck")), 1);
  // Set before the second watch, so that its refill meets the low disk.
  engine::Device::setDiskLow(true);
  ASSERT_TRUE(web.runUntil([&] { return log.contains("-----------磁盘空间不足，偷跑稍后再作尝试"); }));
  // The disk has room again at once, yet the hold runs its full 15 s: 14.5 s later there is still
  // one request.
  engine::Device::setDiskLow(false);
  web.runFor(14.5f);
  EXPECT_EQ(server.hits(route("stuck")), 1);
  ASSERT_TRUE(web.runUntil([&] { return server.hits(route("stuck")) == 2; }));
  std::vector<std::string> queued;
  for (const auto& e : log.entries())
    if (e.text.rfind("-----------偷跑长度", 0) == 0) queued.push_back(e.text);
  // The first queue held both bundles; ok has loaded since, so the refill holds only stuck.
  EXPECT_EQ(queued, (std::vector<std::string>{"-----------偷跑长度,2", "-----------偷跑长度,1"}));
  EXPECT_TRUE(list.IsDownloading());
}

TEST_F(BackFileListTest, CancelWithinThreeSecondsAlsoCancelsThePendingStart) {
  publish({{"a", "A"}, {"b", "B"}});
  BackFileList& list = load();
  list.BeginBackDownload();
  web.runFor(1);
  list.CancelDownload();
  EXPECT_FALSE(list.IsDownloading());
  // 40 s covers the 3 s start and several watches, none of which may fire after the cancel.
  web.runFor(40);
  EXPECT_TRUE(bundleTargets().empty());
  EXPECT_FALSE(log.contains("-----------偷跑长度"));
  // A new start after the cancel runs in full.
  list.BeginBackDownload();
  ASSERT_TRUE(web.runUntil([&] { return list.isAllLoaded(); }));
  EXPECT_EQ(bundleTargets().size(), 2u);
}

TEST_F(BackFileListTest, AWriteErrorIsOneErrorLineAndAFailedFileNeverAPartialBundle) {
  publish({{"blocked", "BLOCKED"}, {"fine", "FINE"}});
  // A folder with content stands where the bundle file belongs, so the file cannot be put there.
  fs::create_directories(back("blocked") / "in-the-way");
  BackFileList& list = load();
  list.BeginBackDownload();
  ASSERT_TRUE(web.runUntil([&] { return bundleTargets().size() == 2 && fs::exists(back("fine")); }));
  ASSERT_TRUE(web.runUntil([&] { return log.contains("Failed to write bundle 'blocked'"); }));
  EXPECT_TRUE(fs::is_directory(back("blocked")));
  EXPECT_FALSE(fs::exists(back("blocked").string() + ".part"));
  size_t lines = 0;
  // Counts each line that names the bundle, whatever its wording, so a second report of the same
  // failure would show.
  for (const auto& e : log.entries()) lines += e.text.find("blocked") != std::string::npos;
  EXPECT_EQ(lines, 1u);
  // A bundle that could not be written does not count as loaded, although its download was
  // answered.
  EXPECT_FALSE(list.isAllLoaded());
}

}  // namespace
}  // namespace harbor
