#include "resources/www_loader.h"

#include "resources/www_loader_certificate.h"

#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

#include "platform/engine/console_log.h"
#include "support/http_server.h"
#include "platform/engine/scene_object.h"
#include "platform/engine/web_request.h"
#include "support/temp_dir.h"
#include "support/web_misbehaviour.h"
#include "support/web_request_test_access.h"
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
using Bytes = WWWLoader::Bytes;

struct Result {
  int calls = 0;
  bool success = false;
  bool hadBytes = false;
  std::string bytes;
  const Bytes* pointer = nullptr;
};

WWWLoader::CompleteCallback into(Result& r, std::vector<int>* order = nullptr, int tag = 0) {
  return [&r, order, tag](const std::string&, bool success, const Bytes* bytes) {
    ++r.calls;
    r.success = success;
    r.hadBytes = bytes != nullptr;
    r.pointer = bytes;
    r.bytes = bytes ? std::string(bytes->begin(), bytes->end()) : std::string();
    if (order) order->push_back(tag);
  };
}

std::string readFile(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

class WWWLoaderTest : public ::testing::Test {
 protected:
  // Virtual time runs faster than the loopback answers, so only the stall tests keep a
  // time-out that real-time delays could reach.
  std::unique_ptr<WWWLoader> makeLoader() {
    auto loader = std::make_unique<WWWLoader>(dir.path() / "98");
    loader->TimeOut = 1e9f;
    return loader;
  }
  bool finish(const Result& r) {
    return world.runUntil([&] { return r.calls > 0; });
  }

  engine::LogCapture log;
  ScopedWebLimits patient{ScopedWebLimits::patient()};
  TempDir dir;
  WebWorld world;
  HttpServer server;
  std::unique_ptr<WWWLoader> loader = makeLoader();
};

TEST_F(WWWLoaderTest, MergedRequestsShareOneFetchAndTheFirstVersion) {
  server.serve("/cfg/v.json", "{\"v\":1}");
  Result a, b;
  std::vector<int> order;
  const Bytes* seenA = nullptr;
  std::vector<float> progress;
  auto onUpdate = [&](const std::string& path, float p, std::uint64_t) {
    EXPECT_EQ(path, server.url("/cfg/v.json"));
    progress.push_back(p);
  };
  loader->Download(server.url("/cfg/v.json"), into(a, &order, 1), onUpdate, "1");
  loader->Download(server.url("/cfg/v.json"),
                   [&](const std::string& path, bool ok, const Bytes* bytes) {
                     seenA = a.pointer;
                     into(b, &order, 2)(path, ok, bytes);
                   },
                   nullptr, "2");
  EXPECT_TRUE(log.contains("已经有不同同版本号的www在加载了,1"));
  ASSERT_TRUE(finish(b));
  EXPECT_EQ(order, (std::vector<int>{1, 2}));
  EXPECT_TRUE(a.success && b.success);
  EXPECT_EQ(a.bytes, "{\"v\":1}");
  EXPECT_EQ(seenA, b.pointer);  // the very same bytes
  EXPECT_EQ(server.targets(), (std::vector<std::string>{"/cfg/v.json?1"}));
  EXPECT_TRUE(log.contains("www下载：" + server.url("/cfg/v.json")));
  EXPECT_EQ(loader->pendingCount(), 0u);
  ASSERT_GE(progress.size(), 2u);
  EXPECT_EQ(progress.back(), 1.0f);
  EXPECT_TRUE(std::is_sorted(progress.begin(), progress.end()));
}

TEST_F(WWWLoaderTest, PriorityRequestJumpsTheQueue) {
  loader->MaxCorNum = 1;
  for (auto p : {"/a", "/b", "/c"}) server.serve(p, p);
  Result a, b, c;
  loader->Download(server.url("/a"), into(a));
  loader->Download(server.url("/b"), into(b));
  loader->Download(server.url("/c"), into(c), nullptr, "", false, 1);
  EXPECT_EQ(loader->nowCorNum(), 1);
  ASSERT_TRUE(finish(b));
  EXPECT_EQ(server.targets(), (std::vector<std::string>{"/a", "/c", "/b"}));
}

TEST_F(WWWLoaderTest, RunnersGrowWithTheQueueUpToMaxCorNum) {
  // A new runner starts only while the queue is longer than the runners alive, and each runner
  // takes its first path at once: 45 requests make 20 runners, 25 make 13.
  std::vector<Result> results(45);
  for (int i = 0; i < 45; ++i) {
    std::string p = "/s" + std::to_string(i);
    server.serve(p, std::string(100, 'x'));
    server.gate(p);
    loader->Download(server.url(p), into(results[i]));
    if (i == 24) {
      EXPECT_EQ(loader->nowCorNum(), 13);
    }
  }
  EXPECT_EQ(loader->nowCorNum(), 20);
  EXPECT_TRUE(world.runUntil([&] { return server.targets().size() >= 20; }, 0.05f));
  world.runFor(0.5f, 0.05f, 0ms);
  EXPECT_EQ(WebRequest::liveCount(), 20u);
  EXPECT_EQ(loader->pendingCount(), 45u);
}

TEST_F(WWWLoaderTest, StallLongerThanTimeOutFails) {
  loader->TimeOut = 5;
  server.serve("/stall", std::string(1000, 's'));
  server.gate("/stall");
  Result r;
  std::vector<float> progress;
  loader->Download(server.url("/stall"), into(r),
                   [&](const std::string&, float p, std::uint64_t zero) {
                     progress.push_back(p);
                     EXPECT_EQ(zero, 0u);
                   });
  // The first tenth goes out while virtual time stands still; then nothing more comes.
  server.release("/stall", 100);
  ASSERT_TRUE(world.holdUntil([&] { return engine::WebRequestTestAccess::arrived(server.url("/stall")) == 100; }));
  ASSERT_TRUE(world.runUntil([&] { return r.calls > 0; }, 0.1f, 0ms));
  EXPECT_FALSE(r.success);
  EXPECT_FALSE(r.hadBytes);
  EXPECT_GT(world.time(), 5.0);
  EXPECT_TRUE(log.contains("自定义超时>,5," + server.url("/stall")));
  EXPECT_TRUE(log.contains("自定义超时> path:" + server.url("/stall")));
  EXPECT_TRUE(log.contains("自定义超时> Time.time - time:"));
  EXPECT_TRUE(log.contains("自定义超时> TimeOut:5"));
  ASSERT_FALSE(progress.empty());
  EXPECT_FLOAT_EQ(progress.back(), 0.1f);
  EXPECT_EQ(loader->pendingCount(), 0u);
}

TEST_F(WWWLoaderTest, SlowButSteadyProgressDoesNotTimeOut) {
  loader->TimeOut = 0.5f;
  std::string body(800, 'p');
  server.serve("/slow", body);
  server.gate("/slow");
  Result r;
  loader->Download(server.url("/slow"), into(r));
  // Each piece is on the wire before 0.2 s of virtual time pass, so the loader sees progress
  // well inside its time-out, 1.6 s in all.
  for (std::size_t sent = 100; sent <= body.size(); sent += 100) {
    server.release("/slow", 100);
    ASSERT_TRUE(world.holdUntil([&] { return engine::WebRequestTestAccess::arrived(server.url("/slow")) == sent; }));
    if (sent < body.size()) world.runFor(0.2f, 0.1f, 0ms);
  }
  ASSERT_TRUE(world.holdUntil([&] { return engine::WebRequestTestAccess::transferEnded(server.url("/slow")); }));
  ASSERT_TRUE(world.runUntil([&] { return r.calls > 0; }, 0.1f, 0ms));
  EXPECT_TRUE(r.success);
  EXPECT_EQ(r.bytes, body);
  EXPECT_GT(world.time(), 1.0);
}

TEST_F(WWWLoaderTest, MisbehavingServersFailTheRequestAndFreeTheRunner) {
  loader->MaxCorNum = 1;
  loader->MaxBodyBytes = testing::kTestBodyCap;
  loader->UseCache(true);
  server.serve("/good.txt", "good");
  const std::size_t idle = WebRequest::liveCount();
  int n = 0;
  for (const testing::Misbehaviour& c : testing::misbehaviours()) {
    SCOPED_TRACE(c.name);
    log.clear();
    // The loader's own stall rule only where time decides; elsewhere real I/O alone ends it.
    loader->TimeOut = c.drive == testing::Drive::Hold ? 1e9f : 5.0f;
    const std::string file = "bad" + std::to_string(++n) + ".txt";
    c.setup(server, "/" + file, std::string(1000, 'b'));
    Result bad, good;
    {
      // Only the misbehaving request runs under the case's limits: they are taken at its start.
      ScopedWebLimits strict{testing::limitsFor(c.drive)};
      loader->Download(server.url("/" + file), into(bad), nullptr, "1", true);
      ASSERT_TRUE(world.holdUntil([&] { return WebRequest::liveCount() > idle; }));
    }
    loader->Download(server.url("/good.txt"), into(good), nullptr, std::to_string(n), false);
    ASSERT_TRUE(testing::driveUntil(world, server, "/" + file, c.drive, [&] { return bad.calls > 0; }));
    EXPECT_FALSE(bad.success);
    EXPECT_FALSE(bad.hadBytes);
    EXPECT_TRUE(log.contains(c.loaderError));
    EXPECT_TRUE(log.contains(server.url("/" + file)));
    ASSERT_TRUE(finish(good));
    EXPECT_TRUE(good.success);
    EXPECT_EQ(loader->nowCorNum(), 1);
    EXPECT_EQ(loader->pendingCount(), 0u);
    EXPECT_EQ(WebRequest::liveCount(), idle);  // every body given back
    EXPECT_FALSE(fs::exists(dir.path() / "98" / file));
  }
}

TEST_F(WWWLoaderTest, TrickleThatKeepsTheRatioMovingIsCaughtOnlyByTheFloor) {
  loader->TimeOut = 5;
  ScopedWebLimits strict{testing::strictLimits()};
  server.serve("/t.txt", std::string(1000, 't'));
  server.gate("/t.txt");
  Result r;
  loader->Download(server.url("/t.txt"), into(r));
  ASSERT_TRUE(testing::driveUntil(world, server, "/t.txt", testing::Drive::Trickle, [&] { return r.calls > 0; }));
  EXPECT_FALSE(r.success);
  EXPECT_GT(world.time(), 6.0);  // past the TimeOut, which the moving ratio kept resetting
  EXPECT_FALSE(log.contains("自定义超时>"));
  EXPECT_TRUE(log.contains("less than 64 bytes a second for 6 s"));
}

TEST_F(WWWLoaderTest, FetchEndedByTheSchedulerFailsAndLaterOnesStartAfresh) {
  loader->MaxCorNum = 1;
  server.serve("/r.txt", "r");
  server.gate("/r.txt");
  server.serve("/q.txt", "q");
  Result first, queued, merged, again;
  loader->Download(server.url("/r.txt"), into(first));
  loader->Download(server.url("/q.txt"), into(queued));
  ASSERT_TRUE(world.holdUntil([&] { return server.hits("/r.txt") == 1; }));
  const std::size_t live = WebRequest::liveCount();

  engine::SceneObject* launcher = world.world().find("Launcher");
  launcher->setActive(false);
  EXPECT_EQ(loader->nowCorNum(), 0);
  EXPECT_EQ(loader->pendingCount(), 1u);  // r is dropped, q still waits
  EXPECT_EQ(WebRequest::liveCount(), live - 1);
  world.frame();
  EXPECT_EQ(first.calls, 1);
  EXPECT_FALSE(first.success);
  EXPECT_TRUE(log.contains("Failed to fetch '" + server.url("/r.txt") + "': its runner ended"));

  launcher->setActive(true);
  server.release("/r.txt", 1);
  // A merge into the waiting q starts a runner, as nothing else would; r is a new request.
  loader->Download(server.url("/q.txt"), into(merged));
  loader->Download(server.url("/r.txt"), into(again));
  ASSERT_TRUE(finish(again));
  EXPECT_TRUE(queued.success && merged.success && again.success);
  EXPECT_EQ(first.calls, 1);
  EXPECT_EQ(again.bytes, "r");
  EXPECT_EQ(loader->nowCorNum(), 1);
}

TEST_F(WWWLoaderTest, HttpErrorsAndUntrustedHttpsFail) {
  HttpServer tls(HttpServer::Tls::SelfSigned);
  tls.serve("/notice.txt", "hello");
  Result missing, refused;
  loader->Download(server.url("/none.txt"), into(missing));
  loader->Download(tls.url("/notice.txt"), into(refused));
  ASSERT_TRUE(finish(missing));
  ASSERT_TRUE(finish(refused));
  EXPECT_FALSE(missing.success);
  EXPECT_FALSE(missing.hadBytes);
  EXPECT_FALSE(refused.success);
  EXPECT_EQ(tls.hits("/notice.txt"), 0);
  auto errors = log.texts(engine::LogType::Error);
  auto at = std::find(errors.begin(), errors.end(), "HTTP/1.1 404 Not Found");
  ASSERT_NE(at, errors.end());
  ASSERT_NE(at + 1, errors.end());
  EXPECT_EQ(*(at + 1), server.url("/none.txt"));
}

TEST_F(WWWLoaderTest, CallbackExceptionIsLoggedAndTheOthersStillRun) {
  server.serve("/x", "x");
  Result after;
  loader->Download(server.url("/x"), [](const std::string&, bool, const Bytes*) { throw std::runtime_error("boom"); });
  loader->Download(server.url("/x"), into(after));
  ASSERT_TRUE(finish(after));
  EXPECT_TRUE(after.success);
  EXPECT_TRUE(log.contains("boom"));
}

TEST_F(WWWLoaderTest, DownLoadFetchesWithAFreshMillisecondVersion) {
  server.serve("/list.txt", "L");
  std::string got = "unset";
  bool called = false;
  loader->DownLoad(server.url("/list.txt"), [&](const Bytes* b) {
    called = true;
    got = b ? std::string(b->begin(), b->end()) : "null";
  });
  ASSERT_TRUE(world.runUntil([&] { return called; }));
  EXPECT_EQ(got, "L");
  std::string target = server.targets().at(0);
  ASSERT_GT(target.size(), 20u);
  EXPECT_EQ(target.substr(0, 11), "/list.txt?1");  // milliseconds since 1970 start with 1 until 2286
  bool failedCalled = false;
  const Bytes* failedBytes = reinterpret_cast<const Bytes*>(1);
  loader->DownLoad(server.url("/gone"), [&](const Bytes* b) {
    failedCalled = true;
    failedBytes = b;
  });
  ASSERT_TRUE(world.runUntil([&] { return failedCalled; }));
  EXPECT_EQ(failedBytes, nullptr);
}

TEST(AcceptAl1CertificatesSignedWithASpecificKeyPublicKey, RefusesWhatThePlatformWouldRefuse) {
  HttpServer tls(HttpServer::Tls::SelfSigned);
  AcceptAl1CertificatesSignedWithASpecificKeyPublicKey handler;
  ASSERT_FALSE(tls.certificateDer().empty());
  EXPECT_FALSE(handler.ValidateCertificate(tls.certificateDer()));
  EXPECT_FALSE(handler.ValidateCertificate(tls.certificateDer(), "127.0.0.1"));
  EXPECT_FALSE(handler.ValidateCertificate({}));
  EXPECT_FALSE(handler.ValidateCertificate({0x30, 0x82, 0x01}));
}

class WWWLoaderCacheTest : public WWWLoaderTest {
 protected:
  void SetUp() override { loader->UseCache(true); }
  Result fetch(const std::string& path, const std::string& version) {
    Result r;
    loader->Download(server.url(path), into(r), nullptr, version, true);
    EXPECT_TRUE(finish(r));
    return r;
  }
  fs::path cache() const { return dir.path() / "98"; }
};

TEST_F(WWWLoaderCacheTest, SameVersionIsServedFromTheCacheAndANewOneRefetches) {
  server.serve("/cfg/server.txt", "v1 bytes");
  EXPECT_EQ(fetch("/cfg/server.txt", "1").bytes, "v1 bytes");
  EXPECT_EQ(readFile(cache() / "server.txt"), "v1 bytes");
  EXPECT_EQ(readFile(cache() / "98.98"), R"([{"name":"server.txt","ver":"1"}])");

  server.serve("/cfg/server.txt", "v2 bytes");
  Result cached = fetch("/cfg/server.txt", "1");
  EXPECT_EQ(cached.bytes, "v1 bytes");
  EXPECT_EQ(server.hits("/cfg/server.txt"), 1);
  EXPECT_TRUE(log.contains("从缓存读取 ,file://" + (cache() / "server.txt").string()));

  EXPECT_EQ(fetch("/cfg/server.txt", "2").bytes, "v2 bytes");
  EXPECT_EQ(server.hits("/cfg/server.txt"), 2);
  EXPECT_EQ(readFile(cache() / "server.txt"), "v2 bytes");
  EXPECT_EQ(loader->cacheVersionMap().at("server.txt"), "2");

  // A loader started later finds the same index.
  auto again = makeLoader();
  again->UseCache(true);
  EXPECT_EQ(again->cacheVersionMap().at("server.txt"), "2");
}

TEST_F(WWWLoaderCacheTest, IndexListsEntriesInTheOrderTheyWereAdded) {
  for (auto p : {"/z.txt", "/b.txt", "/m.txt"}) server.serve(p, p);
  fetch("/z.txt", "1");
  fetch("/b.txt", "1");
  fetch("/z.txt", "2");  // a replaced entry keeps its place
  EXPECT_EQ(readFile(cache() / "98.98"), R"([{"name":"z.txt","ver":"2"},{"name":"b.txt","ver":"1"}])");
  // A later loader keeps the order it reads and adds behind it.
  auto again = makeLoader();
  again->UseCache(true);
  Result r;
  again->Download(server.url("/m.txt"), into(r), nullptr, "5", true);
  ASSERT_TRUE(finish(r));
  EXPECT_EQ(readFile(cache() / "98.98"),
            R"([{"name":"z.txt","ver":"2"},{"name":"b.txt","ver":"1"},{"name":"m.txt","ver":"5"}])");
}

TEST_F(WWWLoaderCacheTest, NamesHoldingPercentHitTheCache) {
  // The URL path decodes to "/cfg/a%b 1.txt"; the cached name is its last segment as requested.
  server.serve("/cfg/a%b 1.txt", "pct");
  EXPECT_EQ(fetch("/cfg/a%25b%201.txt", "1").bytes, "pct");
  EXPECT_EQ(readFile(cache() / "a%25b%201.txt"), "pct");
  Result again = fetch("/cfg/a%25b%201.txt", "1");
  EXPECT_EQ(again.bytes, "pct");
  EXPECT_EQ(server.hits("/cfg/a%b 1.txt"), 1);
  EXPECT_FALSE(log.contains("cache 转从服务器拉"));
}

TEST_F(WWWLoaderCacheTest, OnlyResponsesUpToTheLimitAreCached) {
  server.serve("/big.bin", std::string(1048577, 'b'));
  server.serve("/fit.bin", std::string(1048576, 'f'));
  EXPECT_EQ(fetch("/big.bin", "1").bytes.size(), 1048577u);
  EXPECT_EQ(fetch("/fit.bin", "1").bytes.size(), 1048576u);
  EXPECT_FALSE(fs::exists(cache() / "big.bin"));
  EXPECT_TRUE(fs::exists(cache() / "fit.bin"));
  EXPECT_EQ(loader->cacheVersionMap().count("big.bin"), 0u);
}

TEST_F(WWWLoaderCacheTest, EleventhEntryClearsTheCache) {
  for (int i = 0; i < 10; ++i) {
    std::string p = "/f" + std::to_string(i);
    server.serve(p, p);
    fetch(p, "1");
  }
  EXPECT_EQ(loader->cacheVersionMap().size(), 10u);
  server.serve("/f10", "eleven");
  EXPECT_TRUE(fetch("/f10", "1").success);
  EXPECT_TRUE(loader->cacheVersionMap().empty());
  EXPECT_FALSE(fs::exists(cache() / "98.98"));
  for (int i = 0; i < 10; ++i) EXPECT_FALSE(fs::exists(cache() / ("f" + std::to_string(i))));
  EXPECT_EQ(readFile(cache() / "f10"), "eleven");  // written, but no longer indexed
}

TEST_F(WWWLoaderCacheTest, UnreadableCachedCopyFallsBackToTheNetwork) {
  server.serve("/n.txt", "fresh");
  fetch("/n.txt", "3");
  // The cached copy vanishes between the cache check and the read.
  Result r;
  loader->Download(server.url("/n.txt"), into(r), nullptr, "3", true);
  // An idle runner takes the request within a few frames: the copy is checked, its read starts later.
  ASSERT_TRUE(world.runUntil([&] { return log.contains("从缓存读取 "); }, 0.01f));
  fs::remove(cache() / "n.txt");
  ASSERT_TRUE(finish(r));
  EXPECT_TRUE(r.success);
  EXPECT_EQ(r.bytes, "fresh");
  EXPECT_EQ(server.hits("/n.txt"), 2);
  EXPECT_TRUE(log.contains("cache 转从服务器拉,n.txt,"));
}

TEST_F(WWWLoaderCacheTest, SomethingOtherThanAFileIsNoCachedCopy) {
  server.serve("/d.txt", "from network");
  fetch("/d.txt", "1");
  fs::remove(cache() / "d.txt");
  fs::create_directories(cache() / "d.txt" / "sub");
  Result r = fetch("/d.txt", "1");
  EXPECT_EQ(r.bytes, "from network");
  EXPECT_EQ(server.hits("/d.txt"), 2);
  EXPECT_EQ(readFile(cache() / "d.txt"), "from network");
}

TEST_F(WWWLoaderCacheTest, IndexEntriesWithUnsafeNamesAreIgnored) {
  dir.write("fresh/98/98.98",
            R"([{"name":"../../etc/x","ver":"1"},{"name":"ok.txt","ver":"7"},{"name":"a\\b","ver":"1"},{"name":"..","ver":"1"}])");
  auto other = std::make_unique<WWWLoader>(dir.path() / "fresh" / "98");
  other->UseCache(true);
  EXPECT_EQ(other->cacheVersionMap(), (std::map<std::string, std::string>{{"ok.txt", "7"}}));
  dir.write("victim", "keep");
  dir.write("fresh/98/98.98", R"([{"name":"../../victim","ver":"1"}])");
  auto third = std::make_unique<WWWLoader>(dir.path() / "fresh" / "98");
  third->ClearCache();
  EXPECT_EQ(readFile(dir.path() / "victim"), "keep");
}

TEST_F(WWWLoaderCacheTest, RequestsWithoutFromCacheNeverTouchTheCache) {
  server.serve("/p.txt", "p");
  Result r;
  loader->Download(server.url("/p.txt"), into(r), nullptr, "1", false);
  ASSERT_TRUE(finish(r));
  EXPECT_FALSE(fs::exists(cache() / "p.txt"));
  EXPECT_TRUE(loader->cacheVersionMap().empty());
}

}  // namespace
}  // namespace harbor
