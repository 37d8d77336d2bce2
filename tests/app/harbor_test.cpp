// The harbor executable as a person runs it: the published example, the real update server on a
// free port, harbor started non-interactively on a data folder of its own.

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <fcntl.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "support/temp_dir.h"
#include "support/update_server_process.h"

extern char** environ;

namespace harbor {
namespace {

namespace fs = std::filesystem;
using testing::readFile;

const std::string kBuild = HARBOR_BINARY_DIR;
const std::string kSource = HARBOR_SOURCE_DIR;
const std::string kSite = "/force/1001/demo/";

// Runs argv with stdout and stderr to files; the exit status, or -1.
int runProgram(std::vector<std::string> args, const fs::path& out, const fs::path& err) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  pid_t pid = -1;
  int rc = posix_spawn(&pid, args[0].c_str(), &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (rc != 0) return -1;
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

struct Start {
  int status = -1;
  std::string out, err;
  std::string all() const { return out + err; }
};

// A published example with its server, and one data folder for every start.
class HarborTest : public ::testing::Test {
 protected:
  void publish(std::vector<std::string> extra = {}) {
    std::vector<std::string> args = {"/bin/sh", kSource + "/tools/publish", kBuild + "/tools", kSource + "/example/content",
                                     package().string(), site().string()};
    args.insert(args.end(), extra.begin(), extra.end());
    ASSERT_EQ(runProgram(args, dir.path() / "publish.out", dir.path() / "publish.err"), 0)
        << readFile(dir.path() / "publish.err");
  }
  void serve() {
    server = std::make_unique<testing::UpdateServerProcess>(site(), dir.path(), 280);
    ASSERT_GT(server->port(), 0);
  }
  // Adds members to the published version configuration.
  void configure(const std::string& members) {
    const fs::path p = site() / "version/1001/demo/config.json";
    std::string text = readFile(p);
    text.insert(text.rfind('}'), "," + members);
    std::ofstream(p, std::ios::binary | std::ios::trunc) << text;
  }
  Start start(std::vector<std::string> extra = {}, const std::string& serverUrl = "") {
    std::vector<std::string> args = {kBuild + "/harbor", "--package", package().string(), "--data", data().string(),
                                     "--server", serverUrl.empty() ? server->url() : serverUrl, "--answer", "confirm",
                                     "--log-level", "info", "--seconds", "200"};
    args.insert(args.end(), extra.begin(), extra.end());
    Start r;
    r.status = runProgram(args, dir.path() / "harbor.out", dir.path() / "harbor.err");
    r.out = readFile(dir.path() / "harbor.out");
    r.err = readFile(dir.path() / "harbor.err");
    // No line may show the pack password, the scrambler key or a console gesture. A short secret
    // counts where it stands as a token of its own, not inside a longer number or digest.
    for (const char* secret : {"5381", "hb7Qx2", "1,4,1,4,2"}) EXPECT_FALSE(showsToken(r.all(), secret)) << secret;
    return r;
  }
  // The requests logged since the last call. The server list and the notice are fetched side
  // by side at the end of start-up, so their two lines may come in either order: they are put
  // in the order the client asks for them.
  std::vector<std::string> newRequests() {
    auto all = server->requests();
    std::vector<std::string> fresh(all.begin() + static_cast<long>(seen), all.end());
    seen = all.size();
    for (size_t i = 0; i + 1 < fresh.size(); ++i)
      if (fresh[i] == "/notice.txt" && fresh[i + 1] == "/serverlist.json") std::swap(fresh[i], fresh[i + 1]);
    return fresh;
  }
  fs::path package() const { return dir.path() / "package"; }
  fs::path site() const { return dir.path() / "site"; }
  fs::path data() const { return dir.path() / "data"; }
  fs::path forcedPack() const { return data() / "abForce" / "ds_pkg_711_.bytes"; }
  fs::path backBundle(const std::string& name) const { return data() / "ab" / (name + ".9"); }
  static bool has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }
  static bool showsToken(const std::string& text, const std::string& token) {
    auto word = [](char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0; };
    for (size_t at = text.find(token); at != std::string::npos; at = text.find(token, at + 1)) {
      const bool before = at > 0 && word(text[at - 1]);
      const bool after = at + token.size() < text.size() && word(text[at + token.size()]);
      if (!before && !after) return true;
    }
    return false;
  }

  testing::TempDir dir;
  std::unique_ptr<testing::UpdateServerProcess> server;
  size_t seen = 0;
};

const std::string kBack = "/back/1001/demo/";
// A start that downloads nothing: the version configuration, the forced list, the server list
// and the notice during start-up, then the background list the scripts ask for.
const std::vector<std::string> kWarmStart = {"/version/1001/demo/config.json", kSite + "list_2.json", "/serverlist.json",
                                             "/notice.txt", kBack + "list.json"};
const std::vector<std::string> kForcedFiles = {kSite + "v2/ds_pkg_711_.bytes", kSite + "v2/item.bbytes"};
const std::vector<std::string> kBackBundles = {kBack + "map_coast.9", kBack + "map_forest.9"};

// Removes the run of requests at `at` and gives it sorted (files fetched side by side come in any order).
std::vector<std::string> takeRun(std::vector<std::string>& requests, size_t at, size_t count) {
  if (requests.size() < at + count) return {};
  std::vector<std::string> run(requests.begin() + static_cast<long>(at), requests.begin() + static_cast<long>(at + count));
  requests.erase(requests.begin() + static_cast<long>(at), requests.begin() + static_cast<long>(at + count));
  std::sort(run.begin(), run.end());
  return run;
}

// A start that downloads the forced files: the warm start's requests with the forced files
// after the forced list and, unless they are present already, the background bundles at the end.
void expectFirstStart(std::vector<std::string> requests, bool backBundles = true) {
  const std::string all = ::testing::PrintToString(requests);
  ASSERT_EQ(requests.size(), kWarmStart.size() + kForcedFiles.size() + (backBundles ? kBackBundles.size() : 0)) << all;
  EXPECT_EQ(takeRun(requests, 2, kForcedFiles.size()), kForcedFiles) << all;
  if (backBundles) {
    EXPECT_EQ(takeRun(requests, kWarmStart.size(), kBackBundles.size()), kBackBundles) << all;
  }
  EXPECT_EQ(requests, kWarmStart) << all;
}

TEST_F(HarborTest, FirstStartUpdatesAndHandsOverAndTheSecondDownloadsNoFile) {
  publish();
  serve();
  Start first = start();
  EXPECT_EQ(first.status, 0) << first.err;
  EXPECT_TRUE(has(first.out, "debugMode=false) scripts version 2")) << first.out;
  EXPECT_TRUE(has(first.out, "[game] server list arrived"));
  EXPECT_TRUE(has(first.out, "[game] notice arrived"));
  EXPECT_TRUE(has(first.out, "[game] bundle hero_skin loaded"));
  EXPECT_TRUE(has(first.out, R"({"id":3,"name":"compass"})"));  // the forced table pack
  EXPECT_TRUE(has(first.err, "harbor: the scripts quit"));
  // The background bundles arrive during play, byte for byte as listed (the downloader checks
  // each against the list's MD5), and the scripts load one of them.
  EXPECT_TRUE(has(first.out, "[game] background bundles downloaded")) << first.out;
  EXPECT_TRUE(has(first.out, "[game] bundle map_forest loaded: Tall pines and a winding trail")) << first.out;
  for (const char* name : {"map_forest", "map_coast"}) {
    SCOPED_TRACE(name);
    ASSERT_TRUE(fs::exists(backBundle(name)));
    EXPECT_EQ(readFile(backBundle(name)), readFile(site() / "back/1001/demo" / (std::string(name) + ".9")));
  }
  EXPECT_FALSE(has(first.err, "Failed to accept bundle")) << first.err;
  expectFirstStart(newRequests());

  Start second = start();
  EXPECT_EQ(second.status, 0) << second.err;
  EXPECT_TRUE(has(second.out, "scripts version 2"));
  EXPECT_TRUE(has(second.out, "[game] background bundles up to date")) << second.out;
  EXPECT_TRUE(has(second.out, "[game] bundle map_forest loaded: Tall pines and a winding trail")) << second.out;
  EXPECT_EQ(newRequests(), kWarmStart);
}

TEST_F(HarborTest, DebugModeContactsNoServerAndRunsThePackagedScripts) {
  publish();
  serve();
  Start r = start({"--debug"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_TRUE(has(r.out, "debugMode=true) scripts version 1")) << r.out;
  EXPECT_TRUE(newRequests().empty());
}

TEST_F(HarborTest, MaintenanceTextIsShownAndNothingIsHandedOver) {
  publish();
  configure(R"("maintain":"Closed for repairs until dawn")");
  serve();
  Start r = start();
  EXPECT_EQ(r.status, 3) << r.err;
  EXPECT_TRUE(has(r.out, "Closed for repairs until dawn")) << r.out;
  EXPECT_FALSE(has(r.out, "[game]"));
  EXPECT_TRUE(has(r.err, "harbor: maintenance"));
}

TEST_F(HarborTest, RepairOrderClearsTheForcedFilesOnceAndTheyAreFetchedAgain) {
  publish();
  serve();
  ASSERT_EQ(start().status, 0);
  ASSERT_TRUE(fs::exists(forcedPack()));
  newRequests();
  configure(R"("repair":{"resVersion":5,"force":true,"restart":true,"tip":"Repaired: start again"})");
  Start repaired = start();
  EXPECT_EQ(repaired.status, 4) << repaired.err;
  EXPECT_TRUE(has(repaired.out, "Repaired: start again"));
  EXPECT_FALSE(fs::exists(forcedPack()));
  EXPECT_FALSE(fs::exists(data() / "config" / "force.conf"));
  newRequests();
  Start after = start();
  EXPECT_EQ(after.status, 0) << after.err;
  EXPECT_TRUE(has(after.out, "scripts version 2"));
  expectFirstStart(newRequests(), false);  // fetched again, the repair not repeated; the background bundles stay
}

TEST_F(HarborTest, ServerThatIsDownEndsWithTheDialogAndANonZeroStatusWithCancel) {
  publish();
  Start r = start({"--answer", "cancel"}, "http://127.0.0.1:1/");
  EXPECT_NE(r.status, 0);
  EXPECT_EQ(r.status, 1) << r.err;
  EXPECT_FALSE(has(r.out, "[game]"));
  EXPECT_TRUE(has(r.out, "> ")) << r.out;  // the dialog was answered
}

TEST_F(HarborTest, PackWhoseMd5DoesNotMatchItsRecordIsDroppedAndFetchedAgain) {
  publish();
  serve();
  ASSERT_EQ(start().status, 0);
  // A pack left behind without its record (a kill between the file and force.conf), then a
  // review-mode start that skips the forced update.
  std::ofstream(forcedPack(), std::ios::binary | std::ios::app) << "\n-- not the listed bytes\n";
  const std::string config = readFile(site() / "version/1001/demo/config.json");
  configure(R"("auditing":true)");
  Start bad = start();
  EXPECT_EQ(bad.status, 1) << bad.err;
  EXPECT_TRUE(has(bad.err, "does not match its record")) << bad.err;
  EXPECT_FALSE(has(bad.out, "[game] GameManager"));
  EXPECT_FALSE(fs::exists(forcedPack()));
  std::ofstream(site() / "version/1001/demo/config.json", std::ios::binary | std::ios::trunc) << config;
  newRequests();
  Start again = start();
  EXPECT_EQ(again.status, 0) << again.err;
  EXPECT_TRUE(has(again.out, "scripts version 2"));
  // Only the dropped pack is fetched again; the table pack's record stands.
  EXPECT_EQ(newRequests(), (std::vector<std::string>{"/version/1001/demo/config.json", kSite + "list_2.json",
                                                     kSite + "v2/ds_pkg_711_.bytes", "/serverlist.json", "/notice.txt",
                                                     kBack + "list.json"}));
}

TEST_F(HarborTest, ApplicationUpdateDeclinedGoesOnAndAcceptedEndsWithItsStatus) {
  publish();
  configure(R"("app":2,"appUrl":"app/harbor.apk")");
  fs::create_directories(site() / "app");
  std::ofstream(site() / "app" / "harbor.apk", std::ios::binary) << "APK";
  serve();
  Start declined = start({"--answer", "cancel"});
  EXPECT_EQ(declined.status, 0) << declined.err;
  EXPECT_TRUE(has(declined.out, "Version 2 is out (you have 1). Update now?")) << declined.out;
  EXPECT_TRUE(has(declined.out, "scripts version 2"));
  newRequests();
  fs::remove_all(data());
  Start accepted = start();
  EXPECT_EQ(accepted.status, 5) << accepted.err;
  EXPECT_TRUE(has(accepted.err, "harbor: application update accepted"));
  EXPECT_FALSE(has(accepted.out, "[game]"));
  auto requests = newRequests();
  EXPECT_NE(std::find(requests.begin(), requests.end(), "/app/harbor.apk"), requests.end());
}

TEST_F(HarborTest, TamperedForcedFileIsFetchedAgainAndNeverHandedOver) {
  publish({"--tamper", "ds_pkg_711_.bytes"});
  serve();
  Start r = start({"--answer", "cancel", "--seconds", "40"});
  EXPECT_NE(r.status, 0);
  EXPECT_FALSE(has(r.out, "[game]"));
  EXPECT_TRUE(has(r.err, "文件MD5校验失败")) << r.err;
  auto requests = newRequests();
  EXPECT_GE(std::count(requests.begin(), requests.end(), kSite + "v2/ds_pkg_711_.bytes"), 2);
  EXPECT_FALSE(fs::exists(forcedPack()));
}

TEST_F(HarborTest, MissingPackageAndBadOptionsHaveTheirStatuses) {
  EXPECT_EQ(runProgram({kBuild + "/harbor", "--package", (dir.path() / "none").string()}, dir.path() / "o", dir.path() / "e"), 1);
  EXPECT_TRUE(has(readFile(dir.path() / "e"), "harbor: no package"));
  // Bad values, "nan" included (it parses as a number and would slip past plain comparisons).
  const std::pair<const char*, const char*> bad[] = {
      {"--frames", "x"}, {"--fps", "0"}, {"--fps", "nan"}, {"--seconds", "-1"}, {"--seconds", "nan"}};
  for (const auto& [option, value] : bad) {
    SCOPED_TRACE(std::string(option) + " " + value);
    EXPECT_EQ(runProgram({kBuild + "/harbor", option, value}, dir.path() / "o", dir.path() / "e"), 2);
  }
  EXPECT_EQ(runProgram({kBuild + "/harbor", "--help"}, dir.path() / "o", dir.path() / "e"), 0);
  EXPECT_TRUE(has(readFile(dir.path() / "o"), "exit statuses:"));
}

}  // namespace
}  // namespace harbor
