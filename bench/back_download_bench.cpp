// The background download on loopback: 1,000 bundles of 16 KiB fetched through BackFileList
// (list, comparison, queue, watch, records) against ABDownLoader fed the same bundles directly;
// and getLoadedSize recounting 10,000 entries against one plain linear pass over them.
// Counters: bundles_per_s and vs_direct (BackFileList's rate over the direct rate; 1 = no
// cost of its own); ns_per_entry and vs_linear_pass.
//
// Frames run on a virtual clock of 1/60 s per frame, back to back, so the downloaders' polling
// waits cost no real time and the figures show the work itself.

#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>

#include "core/coroutine_manager.h"
#include "platform/engine/application.h"
#include "platform/engine/clock.h"
#include "platform/engine/console_log.h"
#include "platform/engine/json_tree.h"
#include "platform/engine/md5.h"
#include "platform/engine/scene_object.h"
#include "platform/engine/web_request.h"
#include "platform/engine/world.h"
#include "resources/ab_down_loader.h"
#include "resources/ab_manager.h"
#include "resources/path_util.h"
#include "resources/www_loader.h"
#include "startup/back_file_list.h"
#include "startup/local_config.h"
#include "support/ab_down_loader_test_access.h"
#include "support/ab_manager_test_access.h"
#include "support/store_test_access.h"
#include "support/http_server.h"
#include "support/temp_dir.h"

namespace harbor {

// Two pairs of benchmarks work on the singletons ABDownLoader, ABManager and BackFileList. Each
// iteration of a download benchmark builds a Game, which resets those singletons and supplies a
// world, then starts the work and steps frames until a completion condition holds. The direct
// benchmark leaves its rate in g_directPerSecond for the list benchmark to divide by, so it has to
// run first. The counting pair feeds a list text straight into BackFileList, fills in local
// version records and sums the same entries in two ways.
struct BackFileListTestAccess {
  static void reset() { BackFileList::reset(); }
  // The next getLoadedSize recounts.
  static void recount(BackFileList& l) {
    l.lastSizeFrame = 0;
    l.cacheLoadedSize = 0;
  }
};

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kBundles = 1000;
constexpr std::size_t kBundleSize = 16 * 1024;
constexpr int kEntries = 10000;

// With withBodies the md5 is taken over the very body server() stores for the same index, so the
// size and letter rule must stay equal in both places. Without it a short text made from the index
// saves hashing 16 KiB for each of the 10,000 entries.
std::string listText(int count, bool withBodies) {
  engine::JsonNode arr = engine::JsonNode::array();
  for (int i = 0; i < count; ++i) {
    engine::JsonNode r = engine::JsonNode::object();
    r.set("res", "b" + std::to_string(i));
    // Entry 27 is hashed as 16,384 letters 'b', since 27 % 26 = 1.
    r.set("md5", withBodies ? engine::Md5::hexUpper(std::string(kBundleSize, static_cast<char>('a' + i % 26)))
                            : "MD5-" + std::to_string(i));
    r.set("ver", 2);
    r.set("size", static_cast<int>(kBundleSize));
    r.set("level", i % 7);
    arr.add(std::move(r));
  }
  engine::JsonNode root = engine::JsonNode::object();
  root.set("files", std::move(arr));
  return root.dump();
}

// Built on the first call and never deleted, so it lasts for the whole program. The download
// benchmarks call it before their loops, which keeps creating and hashing the bodies out of the
// timing.
testing::HttpServer& server() {
  static auto* s = [] {
    auto* srv = new testing::HttpServer(testing::HttpServer::Tls::Off, true, std::chrono::seconds(3600));
    for (int i = 0; i < kBundles; ++i)
      srv->serve("/ab/b" + std::to_string(i) + ".9", std::string(kBundleSize, static_cast<char>('a' + i % 26)));
    srv->serve("/list.json", listText(kBundles, true));
    return srv;
  }();
  return *s;
}

// A store under a fresh temporary folder and a world on a virtual clock with the scheduler.
struct Game {
  // Declared first so that it is destroyed last: the folder is still there while the world goes
  // away.
  testing::TempDir dir;
  std::shared_ptr<engine::VirtualClock> clock = std::make_shared<engine::VirtualClock>();
  std::unique_ptr<engine::World> world;
  explicit Game() {
    PathUtilTestAccess::reset();
    PathUtil::Setup((dir.path() / "pkg").string() + "/", (dir.path() / "data").string());
    engine::Application::setPersistentDataPath(dir.path() / "data");
    ABDownLoaderTestAccess::Reset();
    ABManagerTestAccess::reset();
    BackFileListTestAccess::reset();
    world = std::make_unique<engine::World>(clock);
    world->createObject("Launcher")->addComponent<CoroutineManager>();
  }
  // Runs before the members are destroyed, so the singletons let go of their state while the
  // world, the clock and the folder still exist.
  ~Game() {
    BackFileListTestAccess::reset();
    ABDownLoaderTestAccess::Reset();
    ABManagerTestAccess::reset();
  }
  // The clock moves before the step, so the step already sees the new time. The sleep is real and
  // counts in the measured time: one virtual second is 60 frames and costs at least 6 ms.
  void frame() {
    clock->advance(1.0 / 60.0);
    world->step(1.0f / 60.0f);
    engine::WebRequest::pumpAll();
    std::this_thread::sleep_for(std::chrono::microseconds(100));
  }
  // There is no time limit, so the condition has to come true in the end. That is why a failed
  // bundle in the direct benchmark counts as done as well.
  template <class Done>
  void runUntil(Done done) {
    while (!done()) frame();
  }
};

// Zero means the direct benchmark has not run, for instance because a filter left it out;
// vs_direct is then omitted.
double g_directPerSecond = 0;

void BM_ABDownLoaderDirect(benchmark::State& state) {
  engine::LogCapture quiet;
  server();
  double best = 0;
  for (auto _ : state) {
    Game game;
    ABDownLoader& loader = ABDownLoader::Singleton();
    loader.SetDownLoadServers({server().url("/ab/")});
    loader.SetDownloadEnable(true);
    // The callbacks hold references to these locals, so the iteration may not end before all 1,000
    // bundles have reported.
    int done = 0, failed = 0;
    // The library's own timing also covers building and destroying Game; the counters rest on this
    // narrower stopwatch.
    const auto start = Clock::now();
    for (int i = 0; i < kBundles; ++i)
      loader.Load("b" + std::to_string(i), "", [&](const std::string&, const std::string&) { ++done; },
                  [&](const std::string&, const std::string&, std::shared_ptr<engine::Bundle>) { ++done, ++failed; },
                  2, false);
    game.runUntil([&] { return done == kBundles; });
    const double took = std::chrono::duration<double>(Clock::now() - start).count();
    // Zero stands for no iteration yet. Times of 0.8 s and 0.5 s leave 0.5, which gives 2,000
    // bundles per second.
    best = best == 0 ? took : std::min(best, took);
    if (failed) state.SkipWithError("downloads failed");
  }
  g_directPerSecond = kBundles / best;
  state.counters["bundles_per_s"] = g_directPerSecond;
}

void BM_BackFileList(benchmark::State& state) {
  engine::LogCapture quiet;
  server();
  double best = 0;
  for (auto _ : state) {
    Game game;
    LocalConfig::Singleton().FullPackage = false;
    WWWLoader www(game.dir.path() / "www");
    www.TimeOut = 1e9f;
    BackFileList::Loader = &www;
    BackFileList& list = BackFileList::Singleton();
    list.Reset(1);
    list.SetUrlList({server().url("/list.json")});
    list.SetDownloadUrl({server().url("/ab/")});
    bool loaded = false;
    // The time includes fetching and comparing the list, which the direct benchmark does not do,
    // so that cost shows up in vs_direct.
    const auto start = Clock::now();
    list.CheckUpdate([&] { loaded = true; }, false);
    game.runUntil([&] { return loaded; });
    list.BeginBackDownload();
    game.runUntil([&] { return list.isAllLoaded(); });
    const double took = std::chrono::duration<double>(Clock::now() - start).count();
    best = best == 0 ? took : std::min(best, took);
    // Loader points at the local www, which is destroyed before game, so the pointer is cleared
    // while www is still alive.
    BackFileList::Loader = nullptr;
  }
  const double perSecond = kBundles / best;
  state.counters["bundles_per_s"] = perSecond;
  if (g_directPerSecond > 0) state.counters["vs_direct"] = perSecond / g_directPerSecond;
}

// 10,000 listed entries, every other one present at its version.
struct Entries {
  // Its constructor resets the singletons before the body below fills them.
  Game game;
  Entries() {
    LocalConfig::Singleton().FullPackage = false;
    BackFileList& list = BackFileList::Singleton();
    list.Reset(1);
    list.SetUrlList({"http://127.0.0.1:1/list"});
    const std::string text = listText(kEntries, false);
    const WWWLoader::Bytes bytes(text.begin(), text.end());
    list.onLoadCmp("list", true, &bytes);
    // Even entries get version 2, equal to the listed one: 5,000 of them, or 81,920,000 bytes.
    for (int i = 0; i < kEntries; i += 2) {
      engine::JsonNode r = engine::JsonNode::object();
      r.set("ver", 2);
      ABManagerTestAccess::local(ABManager::Singleton()).set("b" + std::to_string(i), r);
    }
    list.totalSize();
    for (int i = 0; i < 6; ++i) game.frame();
  }
};

std::int64_t linearPass() {
  ABManager& manager = ABManager::Singleton();
  std::int64_t loaded = 0;
  for (const auto& entry : BackFileList::Singleton().fileList)
    if (manager.GetLocalVersion(entry.resName, entry.folder, true) >= entry.version) loaded += entry.size;
  return loaded;
}

void BM_LinearPass(benchmark::State& state) {
  engine::LogCapture quiet;
  // Not read in the loop, but it must stay alive: its Game resets the singletons on destruction,
  // and linearPass reads them.
  Entries e;
  for (auto _ : state) benchmark::DoNotOptimize(linearPass());
  state.SetItemsProcessed(state.iterations() * kEntries);
}

// vs_linear_pass: a recounting getLoadedSize over a linear pass, timed alternately in this run.
void BM_GetLoadedSize(benchmark::State& state) {
  engine::LogCapture quiet;
  Entries e;
  BackFileList& list = BackFileList::Singleton();
  for (auto _ : state) {
    // Without this, later iterations could return the cached total instead of counting.
    BackFileListTestAccess::recount(list);
    benchmark::DoNotOptimize(list.getLoadedSize());
  }
  state.SetItemsProcessed(state.iterations() * kEntries);
  double counted = 1e18, linear = 1e18;
  for (int round = 0; round < 20; ++round) {
    auto t0 = Clock::now();
    BackFileListTestAccess::recount(list);
    benchmark::DoNotOptimize(list.getLoadedSize());
    auto t1 = Clock::now();
    benchmark::DoNotOptimize(linearPass());
    auto t2 = Clock::now();
    // Each side keeps its own fastest of 20 rounds, and alternating them lets a slow spell of the
    // machine touch both.
    counted = std::min(counted, std::chrono::duration<double>(t1 - t0).count());
    linear = std::min(linear, std::chrono::duration<double>(t2 - t1).count());
  }
  state.counters["vs_linear_pass"] = counted / linear;
  // A best count of 0.5 ms gives 50 ns per entry.
  state.counters["ns_per_entry"] = counted * 1e9 / kEntries;
}

// Benchmarks run in the order they are registered, so this one stays ahead of BM_BackFileList.
BENCHMARK(BM_ABDownLoaderDirect)->Iterations(2)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_BackFileList)->Iterations(2)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_LinearPass)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_GetLoadedSize)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace harbor

BENCHMARK_MAIN();
