// Download throughput on loopback: WWWLoader and ABDownLoader against the curl command line
// fetching the same files (--parallel --parallel-max 20) and against the floor their polling
// sets. Counters: files_per_s, MB_per_s, and the ratios vs_curl and vs_floor (1 = at the floor),
// from the best of the iterations (the machine is shared). The floor follows the loaders' own
// rules: how many runners a burst of requests starts, each request's polls and frames.
//
// The frame loop runs on the real clock at ~60 frames a second, as the game does.

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "core/coroutine_manager.h"
#include "platform/engine/console_log.h"
#include "platform/engine/scene_object.h"
#include "platform/engine/web_request.h"
#include "platform/engine/world.h"
#include "resources/ab_down_loader.h"
#include "resources/path_util.h"
#include "resources/www_loader.h"
#include "support/http_server.h"
#include "support/store_test_access.h"
#include "support/temp_dir.h"

extern char** environ;

namespace harbor {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr double kFrameSeconds = 1.0 / 60.0;

struct FileSet {
  const char* name;
  int count;
  std::size_t size;
};
constexpr FileSet kSmall{"small", 200, 64 * 1024};
constexpr FileSet kLarge{"large", 20, 4 * 1024 * 1024};

// One loopback server with both sets, shared by every benchmark of the run.
testing::HttpServer& server() {
  static auto* s = [] {
    auto* srv = new testing::HttpServer(testing::HttpServer::Tls::Off, true, std::chrono::seconds(3600));
    for (const FileSet& set : {kSmall, kLarge}) {
      for (int i = 0; i < set.count; ++i) {
        std::string body(set.size, static_cast<char>('a' + i % 26));
        srv->serve("/" + std::string(set.name) + "/f" + std::to_string(i) + ".9", std::move(body));
      }
    }
    return srv;
  }();
  return *s;
}

std::string fileUrl(const FileSet& set, int i) {
  return server().url("/" + std::string(set.name) + "/f" + std::to_string(i) + ".9");
}

// Seconds the curl command line takes for the whole set, 20 transfers at a time.
double curlSeconds(const FileSet& set) {
  static std::map<std::string, double> cache;
  if (auto it = cache.find(set.name); it != cache.end()) return it->second;
  testing::TempDir dir;
  fs::path config = dir.path() / "urls.txt";
  {
    std::ofstream out(config);
    for (int i = 0; i < set.count; ++i) out << "url = \"" << fileUrl(set, i) << "\"\noutput = \"/dev/null\"\n";
  }
  std::string cfg = config.string();
  std::vector<std::string> args{"curl", "-s", "-f", "--no-progress-meter", "--parallel", "--parallel-max", "20", "-K", cfg};
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t quiet;
  posix_spawn_file_actions_init(&quiet);
  posix_spawn_file_actions_addopen(&quiet, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&quiet, 2, "/dev/null", O_WRONLY, 0);
  double best = 1e9;
  for (int round = 0; round < 3; ++round) {
    auto start = Clock::now();
    pid_t pid = 0;
    int spawned = posix_spawnp(&pid, "curl", &quiet, nullptr, argv.data(), environ);
    if (spawned != 0) {
      posix_spawn_file_actions_destroy(&quiet);
      return cache[set.name] = NAN;
    }
    int status = 0;
    waitpid(pid, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return cache[set.name] = NAN;
    best = std::min(best, std::chrono::duration<double>(Clock::now() - start).count());
  }
  posix_spawn_file_actions_destroy(&quiet);
  return cache[set.name] = best;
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

void report(benchmark::State& state, const FileSet& set, double seconds, double floorSeconds) {
  double files = set.count, megabytes = set.count * double(set.size) / (1 << 20);
  double curl = curlSeconds(set);
  state.counters["files_per_s"] = files / seconds;
  state.counters["MB_per_s"] = megabytes / seconds;
  state.counters["curl_files_per_s"] = files / curl;
  state.counters["vs_curl"] = curl / seconds;
  state.counters["floor_files_per_s"] = files / floorSeconds;
  state.counters["vs_floor"] = floorSeconds / seconds;
}

void BM_WWWLoader(benchmark::State& state, FileSet set) {
  engine::LogCapture quiet;
  server();
  double seconds = 0;
  for (auto _ : state) {
    testing::TempDir dir;
    Game game;
    WWWLoader loader(dir.path() / "98");
    int done = 0, failed = 0;
    auto start = Clock::now();
    for (int i = 0; i < set.count; ++i) {
      loader.Download(fileUrl(set, i), [&](const std::string&, bool ok, const WWWLoader::Bytes*) {
        ++done;
        failed += ok ? 0 : 1;
      });
    }
    game.runUntil([&] { return done == set.count; });
    double took = std::chrono::duration<double>(Clock::now() - start).count();
    seconds = seconds == 0 ? took : std::min(seconds, took);
    if (failed) state.SkipWithError("downloads failed");
  }
  // Each request waits 0.1 s before its first poll and a frame after it. Runners start only
  // while the queue is longer than the runners alive, and each takes its first path at once, so
  // a burst of N requests starts about N / 2 of them (at most MaxCorNum); they share the rounds.
  const int maxRunners = WWWLoader(fs::path()).MaxCorNum;  // the default
  int runners = 0, queued = 0;
  for (int i = 0; i < set.count; ++i) {
    ++queued;
    if (runners < maxRunners && runners < queued) {
      ++runners;
      --queued;
    }
  }
  double rounds = std::ceil(set.count / double(runners));
  state.counters["runners"] = runners;
  report(state, set, seconds, rounds * (0.1 + 2 * kFrameSeconds));
}

void BM_ABDownLoader(benchmark::State& state, FileSet set) {
  engine::LogCapture quiet;
  server();
  double seconds = 0;
  for (auto _ : state) {
    testing::TempDir dir;
    PathUtilTestAccess::reset();
    PathUtil::Setup((dir.path() / "pkg").string() + "/", (dir.path() / "data").string());
    Game game;
    ABDownLoader loader;
    loader.SetDownLoadServers({server().url("/" + std::string(set.name) + "/")});
    loader.SetDownloadEnable(true);
    int done = 0, failed = 0;
    auto start = Clock::now();
    for (int i = 0; i < set.count; ++i) {
      loader.Load("f" + std::to_string(i), "", [&](const std::string&, const std::string&) { ++done; },
                  [&](const std::string&, const std::string&, std::shared_ptr<engine::Bundle>) {
                    ++done;
                    ++failed;
                  },
                  1, false);
    }
    game.runUntil([&] { return done == set.count; });
    double took = std::chrono::duration<double>(Clock::now() - start).count();
    seconds = seconds == 0 ? took : std::min(seconds, took);
    if (failed) state.SkipWithError("downloads failed");
  }
  // Each bundle: the download, then at least one 0.1 s wait for its write; 5 run at once.
  double rounds = std::ceil(set.count / double(ABDownLoader::MaxCoroutineNum));
  report(state, set, seconds, rounds * (0.1 + 2 * kFrameSeconds));
}

// The web request layer alone, 20 at a time, pumped in a tight loop: what is left of the
// loaders' time once their polling is taken away.
void BM_WebRequestDirect(benchmark::State& state, FileSet set) {
  server();
  double seconds = 0;
  for (auto _ : state) {
    auto start = Clock::now();
    std::vector<std::unique_ptr<engine::WebRequest>> live;
    int next = 0, done = 0;
    while (done < set.count) {
      while (next < set.count && live.size() < 20) live.push_back(engine::WebRequest::get(fileUrl(set, next++)));
      engine::WebRequest::pumpAll();
      for (auto it = live.begin(); it != live.end();) {
        if ((*it)->isDone()) {
          if (!(*it)->error().empty()) state.SkipWithError("request failed");
          ++done;
          it = live.erase(it);
        } else {
          ++it;
        }
      }
      std::this_thread::sleep_for(std::chrono::microseconds(50));
    }
    double took = std::chrono::duration<double>(Clock::now() - start).count();
    seconds = seconds == 0 ? took : std::min(seconds, took);  // best run: the machine is shared
  }
  report(state, set, seconds, seconds);
}

BENCHMARK_CAPTURE(BM_WebRequestDirect, small_200x64KiB, kSmall)->Iterations(10)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(BM_WebRequestDirect, large_20x4MiB, kLarge)->Iterations(5)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(BM_WWWLoader, small_200x64KiB, kSmall)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(BM_WWWLoader, large_20x4MiB, kLarge)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(BM_ABDownLoader, small_200x64KiB, kSmall)->Iterations(2)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(BM_ABDownLoader, large_20x4MiB, kLarge)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace harbor

BENCHMARK_MAIN();
