// The client's start as a person sees it: from process start to the script entry of the real
// harbor executable on the published example, served by the local update server, on a first
// start (the forced update downloads the scripts) and on a warm second start (no downloads).
// Each iteration also fetches the same files with the curl command line; vs_curl is the start's
// time over curl's, both measured in the same run.

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "support/temp_dir.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

const std::string kBuild = HARBOR_BINARY_DIR;
const std::string kSource = HARBOR_SOURCE_DIR;

pid_t spawn(std::vector<std::string> args, int outFd) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  if (outFd >= 0) {
    posix_spawn_file_actions_adddup2(&actions, outFd, 1);
  } else {
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  }
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  pid_t pid = -1;
  if (posix_spawn(&pid, args[0].c_str(), &actions, nullptr, argv.data(), environ) != 0) pid = -1;
  posix_spawn_file_actions_destroy(&actions);
  return pid;
}

int waitFor(pid_t pid) {
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The published example and its server, for the whole program.
struct Site {
  harbor::testing::TempDir dir;
  pid_t server = -1;
  int port = 0;
  Site() {
    if (waitFor(spawn({"/bin/sh", kSource + "/tools/publish", kBuild + "/tools", kSource + "/example/content",
                       (dir.path() / "package").string(), (dir.path() / "site").string()},
                      -1)) != 0)
      return;
    const fs::path portFile = dir.path() / "port";
    server = spawn({kBuild + "/tools/update_server", (dir.path() / "site").string(), "--port-file", portFile.string(),
                    "--lifetime", "3600"},
                   -1);
    for (int i = 0; i < 1000 && !fs::exists(portFile); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    std::ifstream(portFile) >> port;
  }
  ~Site() {
    if (server > 0) {
      kill(server, SIGTERM);
      waitFor(server);
    }
  }
  std::string url(const std::string& path = "") const { return "http://127.0.0.1:" + std::to_string(port) + "/" + path; }
};

Site& site() {
  static Site s;
  return s;
}

// Seconds from the start of harbor to its script entry's first line; the process is then ended.
double startToEntry(const fs::path& data) {
  int fds[2];
  if (pipe(fds) != 0) return -1;
  const auto began = Clock::now();
  pid_t pid = spawn({kBuild + "/harbor", "--package", (site().dir.path() / "package").string(), "--data", data.string(),
                     "--server", site().url(), "--answer", "confirm", "--log-level", "none", "--seconds", "60"},
                    fds[1]);
  close(fds[1]);
  std::string seen;
  char buf[4096];
  ssize_t n;
  double seconds = -1;
  while ((n = read(fds[0], buf, sizeof buf)) > 0) {
    seen.append(buf, static_cast<size_t>(n));
    if (seen.find("GameManager.Initialize") != std::string::npos) {
      seconds = std::chrono::duration<double>(Clock::now() - began).count();
      break;
    }
  }
  close(fds[0]);
  kill(pid, SIGKILL);
  waitFor(pid);
  return seconds;
}

double curlFetch(const std::vector<std::string>& paths) {
  std::vector<std::string> args = {"/usr/bin/curl", "-s", "-f"};
  for (const auto& p : paths) {
    args.push_back("-o");
    args.push_back("/dev/null");
    args.push_back(site().url(p));
  }
  const auto began = Clock::now();
  if (waitFor(spawn(args, -1)) != 0) return -1;
  return std::chrono::duration<double>(Clock::now() - began).count();
}

const std::vector<std::string> kWarmFiles = {"version/1001/demo/config.json", "force/1001/demo/list_2.json",
                                             "serverlist.json", "notice.txt"};

void run(benchmark::State& state, bool warm) {
  if (site().port == 0) {
    state.SkipWithError("the example could not be published or served");
    return;
  }
  const fs::path data = site().dir.path() / (warm ? "warm" : "first");
  std::vector<std::string> files = kWarmFiles;
  if (!warm) files.insert(files.begin() + 2, "force/1001/demo/v2/ds_pkg_711_.bytes");
  if (warm) startToEntry(data);  // the first start, outside the measurement
  double harbor = 0, curl = 0;
  for (auto _ : state) {
    if (!warm) fs::remove_all(data);
    const double s = startToEntry(data);
    const double c = curlFetch(files);
    if (s < 0 || c < 0) {
      state.SkipWithError("a start or a fetch failed");
      return;
    }
    state.SetIterationTime(s);
    harbor += s;
    curl += c;
  }
  state.counters["vs_curl"] = harbor / curl;
}

void BM_FirstStartToEntry(benchmark::State& state) { run(state, false); }
void BM_WarmStartToEntry(benchmark::State& state) { run(state, true); }

BENCHMARK(BM_FirstStartToEntry)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_WarmStartToEntry)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

}  // namespace

BENCHMARK_MAIN();
