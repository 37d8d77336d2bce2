// The forced update on loopback against its baseline, WWWLoader fetching the same files with no
// checks and no writes, in the same run. Counters: files_per_s, MB_per_s, vs_fetch (update time
// over fetch time, 1 = the update costs nothing beyond the fetch), and the shares of the update's
// time that its MD5 checks, file writes and renames take (each measured on the same bytes right
// after the update). Best of the iterations: the machine is shared.
//
// The frame loop runs on the real clock at ~60 frames a second, as the game does.

#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "core/coroutine_manager.h"
#include "platform/engine/console_log.h"
#include "platform/engine/file_layer.h"
#include "platform/engine/md5.h"
#include "platform/engine/scene_object.h"
#include "platform/engine/web_request.h"
#include "platform/engine/world.h"
#include "resources/ab_manager.h"
#include "resources/force_manager.h"
#include "resources/path_util.h"
#include "resources/www_loader.h"
#include "startup/force_file_list.h"
#include "startup/force_update_site.h"
#include "startup/local_config.h"
#include "support/http_server.h"
#include "support/temp_dir.h"

namespace harbor {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr double kFrameSeconds = 1.0 / 60.0;

struct FileSet {
  const char* name;
  int count;
  std::size_t size;
  int version;  // the forced version whose list names this set
};
constexpr FileSet kSmall{"small", 500, 16 * 1024, 1};
constexpr FileSet kLarge{"large", 20, 4 * 1024 * 1024, 2};

std::vector<testing::ListedFile> filesOf(const FileSet& set) {
  std::vector<testing::ListedFile> out;
  for (int i = 0; i < set.count; ++i) {
    std::string body(set.size, static_cast<char>('a' + i % 26));
    body[0] = static_cast<char>(i);
    out.emplace_back(std::string(set.name) + "_" + std::to_string(i), std::move(body), 1);
  }
  return out;
}

struct Site {
  testing::HttpServer server{testing::HttpServer::Tls::Off, true, std::chrono::seconds(3600)};
  testing::ForceUpdateSite site{server};
  std::map<std::string, std::vector<testing::ListedFile>> files;
  Site() {
    for (const FileSet& set : {kSmall, kLarge}) {
      files[set.name] = filesOf(set);
      site.publish(set.version, files[set.name]);
    }
  }
};

Site& site() {
  static auto* s = new Site();
  return *s;
}

// A real-clock world with the scheduler, stepped at ~60 frames a second.
struct Game {
  engine::World world;
  Game() { world.createObject("Launcher")->addComponent<CoroutineManager>(); }
  template <class Done>
  void runUntil(Done done) {
    auto next = Clock::now();
    while (!done()) {
      next += std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(kFrameSeconds));
      world.stepRealTime();
      engine::WebRequest::pumpAll();
      std::this_thread::sleep_until(next);
    }
  }
};

double since(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

// Seconds WWWLoader takes to fetch the set, nothing else done with the bytes (best of 3).
double fetchSeconds(const FileSet& set) {
  static std::map<std::string, double> cache;
  if (auto it = cache.find(set.name); it != cache.end()) return it->second;
  double best = 1e9;
  for (int round = 0; round < 3; ++round) {
    testing::TempDir dir;
    Game game;
    WWWLoader loader(dir.path() / "98");
    int done = 0;
    auto start = Clock::now();
    for (const auto& f : site().files[set.name]) {
      loader.Download(site().server.url(testing::ForceUpdateSite::fileRoute(f)),
                      [&](const std::string&, bool, const WWWLoader::Bytes*) { ++done; }, nullptr, f.md5, false);
    }
    game.runUntil([&] { return done == set.count; });
    best = std::min(best, since(start));
  }
  return cache[set.name] = best;
}

// The update's own work on the same bytes: MD5 of each file, write through a temporary file,
// rename (timed apart by renaming the written files once more).
struct WorkSeconds {
  double md5 = 0, write = 0, rename = 0;
};
WorkSeconds workSeconds(const FileSet& set, const fs::path& scratch) {
  WorkSeconds w;
  const auto& files = site().files[set.name];
  auto start = Clock::now();
  for (const auto& f : files) benchmark::DoNotOptimize(engine::Md5::hexUpper(f.bytes));
  w.md5 = since(start);
  start = Clock::now();
  for (const auto& f : files) engine::FileLayer::Replace(scratch / (f.res + ".9"), f.bytes);
  double replace = since(start);
  start = Clock::now();
  for (const auto& f : files) fs::rename(scratch / (f.res + ".9"), scratch / (f.res + ".moved"));
  w.rename = since(start);
  w.write = std::max(0.0, replace - w.rename);
  return w;
}

void BM_ForceUpdate(benchmark::State& state, FileSet set) {
  engine::LogCapture quiet;
  site();
  double seconds = 0;
  WorkSeconds work;
  for (auto _ : state) {
    testing::TempDir dir;
    ForceFileList::ResetForTests();
    ABManager::ResetForTests();
    ForceManager::ResetForTests();
    PathUtil::ResetForTests();
    testing::useStore(dir.path());
    LocalConfig::Singleton().FullPackage = false;
    Game game;
    WWWLoader loader(dir.path() / "98");
    ForceFileList::Loader = &loader;
    bool done = false;
    auto start = Clock::now();
    testing::startUpdate(ForceFileList::Singleton(), site().site, set.version, [&] { done = true; });
    game.runUntil([&] { return done; });
    double took = since(start);
    if (seconds == 0 || took < seconds) {
      seconds = took;
      fs::create_directories(dir.path() / "scratch");
      work = workSeconds(set, dir.path() / "scratch");
    }
    ForceFileList::Loader = nullptr;
  }
  double files = set.count, megabytes = set.count * double(set.size) / (1 << 20);
  state.counters["files_per_s"] = files / seconds;
  state.counters["MB_per_s"] = megabytes / seconds;
  state.counters["fetch_files_per_s"] = files / fetchSeconds(set);
  state.counters["vs_fetch"] = seconds / fetchSeconds(set);
  state.counters["md5_share"] = work.md5 / seconds;
  state.counters["write_share"] = work.write / seconds;
  state.counters["rename_share"] = work.rename / seconds;
}

BENCHMARK_CAPTURE(BM_ForceUpdate, small_500x16KiB, kSmall)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(BM_ForceUpdate, large_20x4MiB, kLarge)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace harbor

BENCHMARK_MAIN();
