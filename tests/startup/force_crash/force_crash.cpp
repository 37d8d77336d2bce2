// Crash consistency of the forced update. A driver serves a forced list of 40 files on loopback and
// starts this same program as a victim that runs the update; the victim's file layer kills it with
// SIGKILL inside its Nth file operation (HARBOR_FILE_FAULT=kill@N). After each kill the driver
// checks the store, runs a fresh victim to completion and checks again, against a clean update.
// The same program injects full-disk and read-only failures at a write.
//
//   force_crash kill <group> <groups>   every kill point N with N % groups == group
//   force_crash faults                  ENOSPC / EACCES at a write, then a retry
//   force_crash victim <root> <base url> <report file>
//
// Exit status 0 when every check held; the failing checks are printed.

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "platform/engine/console_log.h"
#include "platform/engine/file_layer.h"
#include "startup/force_update_site.h"
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#include "support/recording_startup_tip.h"
#pragma GCC diagnostic pop
#include "support/temp_dir.h"
#include "support/web_world.h"

extern char** environ;

namespace harbor::testing {
namespace {

namespace fs = std::filesystem;
using engine::FileLayer;
using engine::JsonNode;

constexpr int kVersion = 7;
constexpr const char* kLanguage = "en";

int g_failures = 0;

void check(bool ok, const std::string& what) {
  if (ok) return;
  ++g_failures;
  std::cerr << "FAILED: " << what << "\n";
}

// ---- the content: 40 listed files (two language variants, one of them sharing a default
// file's name, two packs) and their older versions in the store ----

std::string bytesOf(const std::string& tag, int i, size_t size) {
  std::string out;
  out.reserve(size);
  uint32_t x = 2166136261u ^ static_cast<uint32_t>(i * 7919);
  for (char c : tag) x = (x ^ static_cast<uint8_t>(c)) * 16777619u;
  while (out.size() < size) {
    x ^= x << 13;
    x ^= x >> 17;
    x ^= x << 5;
    out.push_back(static_cast<char>(x & 0xFF));
  }
  return out;
}

std::vector<std::string> names() {
  std::vector<std::string> out;
  for (int i = 0; i < 35; ++i) out.push_back("bundle_" + std::to_string(i));
  out.push_back("ui_main");
  out.push_back(std::string(kLanguage) + "/ui_main");
  out.push_back(std::string(kLanguage) + "/ui_font");
  out.push_back("tables.bbytes");
  out.push_back("deps.dbytes");
  return out;
}

std::vector<ListedFile> newFiles() {
  std::vector<ListedFile> out;
  auto n = names();
  for (size_t i = 0; i < n.size(); ++i) {
    size_t size = 3000 + (i * 3547) % 17000;
    out.push_back({n[i], bytesOf("new:" + n[i], static_cast<int>(i), size), 2 + static_cast<int>(i % 3), "", -1});
  }
  return out;
}

std::string oldBytes(const std::string& res) { return bytesOf("old:" + res, 1, 1500); }

// The store before the update: every listed file in an older version, recorded in force.conf
// and _important.json.
void writeOldStore(const fs::path& root) {
  fs::path data = root / "data";
  fs::create_directories(root / "pkg");
  JsonNode force = JsonNode::object();
  for (const std::string& res : names()) {
    FileLayer::Replace(forcedPathOf(data, res), oldBytes(res));
    std::string bare = res.substr(res.find('/') == std::string::npos ? 0 : res.find('/') + 1);
    JsonNode rec = JsonNode::object();
    rec.set("md5", engine::Md5::hexUpper(oldBytes(res)));
    force.set(bare, std::move(rec));
  }
  JsonNode gone = JsonNode::object();  // a record the new list no longer names stays
  gone.set("md5", "0123456789ABCDEF0123456789ABCDEF");
  force.set("retired", std::move(gone));
  engine::StoredTree::Save(force, data / "config" / "force.conf");
  JsonNode important = JsonNode::object();
  for (const char* s : {".lbytes", ".bbytes", ".dbytes", ".lgbytes"}) important.set(s, JsonNode::array());
  engine::StoredTree::Save(important, data / "config" / "_important.json");
}

using Snapshot = std::map<std::string, std::string>;  // path below data/ -> bytes

Snapshot snapshot(const fs::path& root) {
  Snapshot out;
  fs::path data = root / "data";
  for (const char* sub : {"abForce", "config"}) {
    std::error_code ec;
    if (!fs::exists(data / sub, ec)) continue;
    for (auto it = fs::recursive_directory_iterator(data / sub); it != fs::recursive_directory_iterator(); ++it) {
      if (it->is_regular_file()) out[fs::relative(it->path(), data).string()] = readBytes(it->path());
    }
  }
  return out;
}

void copyStore(const fs::path& from, const fs::path& to) {
  fs::create_directories(to);
  fs::copy(from, to, fs::copy_options::recursive | fs::copy_options::overwrite_existing);
}

// ---- the victim ----

int victim(const fs::path& root, const std::string& base, const fs::path& reportPath) {
  useStore(root);
  PathUtil::resLanguage = kLanguage;
  LocalConfig::Singleton().FullPackage = false;
  Debuger::logToConsole = true;
  engine::LogCapture log;
  auto tip = std::make_unique<test::RecordingStartupTip>();
  test::RecordingStartupTip* calls = tip.get();
  StartupTip::Install(std::move(tip));
  WWWLoader::Singleton().TimeOut = 1e9f;  // virtual time outruns the loopback answers
  // One file at a time: every loaded count meets a completion check, so the journal throttle
  // (every 10th file, 5 s apart) writes in every run, however loaded the machine.
  WWWLoader::Singleton().MaxCorNum = 1;

  std::ofstream report(reportPath, std::ios::app);
  FileLayer::Observer = [&report](int64_t n, FileLayer::Op op, const fs::path& p) {
    static const char* kinds[] = {"write", "rename", "remove"};
    report << "op " << n << " " << kinds[static_cast<int>(op)] << " " << p.filename().string() << "\n";
    report.flush();
  };
  FileLayer::LoadFaultFromEnvironment();
  const bool retry = std::getenv("FORCE_CRASH_RETRY") != nullptr;

  WebWorld world;
  bool done = false;
  ForceFileList& list = ForceFileList::Singleton();
  list.Reset(kVersion);
  list.SetUrlList({base + "/list/{2}.json"});
  list.SetDownloadUrl({base + "/files/v{0}/"});
  list.CheckUpdate(0, [&] { done = true; });

  size_t answered = 0;
  auto idle = [&] { return WWWLoader::Singleton().pendingCount() == 0; };
  auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  int idleFrames = 0;
  while (!done && std::chrono::steady_clock::now() < end) {
    // Short frames until the list has arrived (no journal write before the first file), then
    // long ones, so that the journal's 5 s throttle lets writes through during the round.
    world.frame(WWWLoader::Singleton().pendingCount() > 1 ? 1.0f : 0.05f);
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
    auto dialogs = calls->of("TipWriteFileError");
    if (dialogs.empty()) continue;
    // A write failed: wait until the round is over, then retry once from the dialog, or stop.
    idleFrames = idle() ? idleFrames + 1 : 0;
    if (idleFrames < 3) continue;
    if (retry && answered < dialogs.size() && answered == 0) {
      report << "dialogs " << dialogs.size() << "\n";
      for (const auto& e : log.entries())
        if (e.text.find("写文件出错 ForceFileList") != std::string::npos) report << "log " << e.text << "\n";
      FileLayer::ClearFault();
      answered = dialogs.size();
      auto yes = dialogs.back()->yes;
      idleFrames = 0;
      if (yes) yes();
      continue;
    }
    if (!retry) break;
  }
  if (!retry || answered == 0) {
    report << "dialogs " << calls->of("TipWriteFileError").size() << "\n";
    for (const auto& e : log.entries())
      if (e.text.find("写文件出错 ForceFileList") != std::string::npos) report << "log " << e.text << "\n";
  }
  report << "done " << (done ? 1 : 0) << "\n";
  report << "ops " << FileLayer::Operations() << "\n";
  report.flush();
  StartupTip::Install(nullptr);
  // The managers go before the statics their worker threads were registered in.
  ForceFileList::ResetForTests();
  ABManager::ResetForTests();
  ForceManager::ResetForTests();
  return done ? 0 : 4;
}

// ---- the driver ----

struct Run {
  int signal = 0;  // the signal that ended it, 0 when it exited
  int status = -1;
  std::string report;
};

std::string g_self;

Run spawnVictim(const fs::path& root, const std::string& base, const std::string& fault, bool retry) {
  fs::path reportPath = root / "report.txt";
  fs::remove(reportPath);
  std::vector<std::string> args = {g_self, "victim", root.string(), base, reportPath.string()};
  std::vector<std::string> env;
  for (char** e = environ; *e; ++e) {
    std::string v = *e;
    if (v.rfind("HARBOR_FILE_FAULT=", 0) == 0 || v.rfind("FORCE_CRASH_RETRY=", 0) == 0) continue;
    env.push_back(v);
  }
  if (!fault.empty()) env.push_back("HARBOR_FILE_FAULT=" + fault);
  if (retry) env.push_back("FORCE_CRASH_RETRY=1");
  std::vector<char*> argv, envp;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  for (auto& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);
  pid_t pid = 0;
  Run run;
  if (posix_spawn(&pid, g_self.c_str(), nullptr, nullptr, argv.data(), envp.data()) != 0) {
    check(false, "spawn the victim");
    return run;
  }
  int status = 0;
  waitpid(pid, &status, 0);
  if (WIFSIGNALED(status)) run.signal = WTERMSIG(status);
  else run.status = WEXITSTATUS(status);
  run.report = readBytes(reportPath);
  return run;
}

int64_t opsOf(const std::string& report) {
  auto at = report.rfind("\nops ");
  return at == std::string::npos ? -1 : std::stoll(report.substr(at + 5));
}

std::string dataPath(const std::string& res) {
  std::string suffix = res.find('.') == std::string::npos ? ".9" : "";
  return "abForce/" + res + suffix;
}

// The invariants that hold after any kill.
void checkAfterKill(const std::string& where, const fs::path& root, const Snapshot& before, const Snapshot& clean) {
  Snapshot now = snapshot(root);
  for (const auto& f : newFiles()) {
    std::string p = dataPath(f.res);
    auto it = now.find(p);
    check(it != now.end() && (it->second == oldBytes(f.res) || it->second == f.bytes),
          where + ": " + p + " is neither its old nor its new bytes");
  }
  for (const char* rec : {"config/force.conf", "config/_important.json"}) {
    auto it = now.find(rec);
    bool old = it != now.end() && before.count(rec) && it->second == before.at(rec);
    bool fresh = it != now.end() && clean.count(rec) && it->second == clean.at(rec);
    check(old || fresh, where + ": " + rec + " is neither the last completed state nor the new one");
  }
  if (auto it = now.find("config/tmpLoaded.conf"); it != now.end()) {
    auto journal = engine::StoredTree::decode(it->second);
    check(journal && journal->isObject(), where + ": the journal does not read");
    if (journal) {
      for (const std::string& key : journal->keys()) {
        auto file = now.find(dataPath(key));
        check(file != now.end() && engine::Md5::hexUpper(file->second) == journal->get(key).text(),
              where + ": journal entry " + key + " does not match its file");
      }
    }
  }
}

std::set<std::string> journalled(const fs::path& root) {
  std::set<std::string> out;
  auto journal = engine::StoredTree::Load(root / "data" / "config" / "tmpLoaded.conf");
  if (journal && journal->isObject())
    for (const std::string& k : journal->keys()) out.insert(k);
  return out;
}

// The invariants that hold after a completed update.
void checkCompleted(const std::string& where, const fs::path& root, const Snapshot& clean) {
  Snapshot now = snapshot(root);
  for (const auto& [path, bytes] : now)
    check(!FileLayer::IsTemp(path), where + ": temporary file " + path + " left");
  auto force = engine::StoredTree::decode(now["config/force.conf"]);
  check(force && force->isObject(), where + ": force.conf does not read");
  if (force) {
    for (const std::string& name : force->keys()) {
      // The language variant wins the bare name of its default file in the records.
      std::string p = dataPath(name == "ui_main" ? std::string(kLanguage) + "/ui_main" : name);
      if (!now.count(p)) continue;
      check(engine::Md5::hexUpper(now[p]) == force->get(name).get("md5").text(),
            where + ": force.conf record " + name + " does not match its file");
    }
  }
  check(now == clean, where + ": the store differs from a clean update's");
}

struct Driver {
  HttpServer server{HttpServer::Tls::Off, false, std::chrono::seconds(280)};
  ForceUpdateSite site{server};
  TempDir dir;
  fs::path templ = dir.path() / "template";
  Snapshot before, clean;
  int64_t cleanOps = 0;

  Driver() {
    site.publish(kVersion, newFiles());
    writeOldStore(templ);
    before = snapshot(templ);
    fs::path ref = dir.path() / "clean";
    copyStore(templ, ref);
    Run run = spawnVictim(ref, server.url(""), "", false);
    check(run.signal == 0 && run.status == 0, "the clean update completes");
    clean = snapshot(ref);
    cleanOps = opsOf(run.report);
    check(cleanOps > 80, "the clean update replaces every file");
    check(run.report.find("tmpLoaded.conf") != std::string::npos, "the clean update writes its journal");
    if (std::getenv("FORCE_CRASH_TRACE")) std::cout << run.report;
    for (const auto& f : newFiles()) check(site.hits(f) == 1, "the clean update fetches " + f.res + " once");
  }

  std::map<std::string, int> hits() const {
    std::map<std::string, int> out;
    for (const auto& f : newFiles()) out[f.res] = site.hits(f);
    return out;
  }
  // The counts once the server has answered what a killed victim still had in flight.
  std::map<std::string, int> settledHits() const {
    auto last = hits();
    for (int calm = 0, round = 0; calm < 3 && round < 200; ++round) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
      auto now = hits();
      calm = now == last ? calm + 1 : 0;
      last = std::move(now);
    }
    return last;
  }

  void killAt(int64_t n) {
    std::string where = "kill@" + std::to_string(n);
    fs::path root = dir.path() / where;
    copyStore(templ, root);
    auto h0 = hits();
    Run first = spawnVictim(root, server.url(""), where, false);
    std::string killedAt;
    if (first.signal == SIGKILL) {
      std::string needle = "op " + std::to_string(n) + " ";
      auto at = first.report.find(needle);
      if (at != std::string::npos) killedAt = first.report.substr(at, first.report.find('\n', at) - at);
      checkAfterKill(where + " (" + killedAt + ")", root, before, clean);
    } else {
      // This run needed fewer operations: it simply completed.
      check(first.status == 0, where + ": the victim neither died nor completed");
    }
    std::set<std::string> safe = journalled(root);
    auto h1 = settledHits();
    Run second = spawnVictim(root, server.url(""), "", false);
    check(second.signal == 0 && second.status == 0, where + ": the rerun completes");
    auto h2 = hits();
    for (const auto& f : newFiles()) {
      check(h1[f.res] - h0[f.res] <= 1, where + ": " + f.res + " fetched twice in the killed run");
      check(h2[f.res] - h1[f.res] <= 1, where + ": " + f.res + " fetched twice in the rerun");
      if (safe.count(f.res)) check(h2[f.res] == h1[f.res], where + ": journalled " + f.res + " fetched again");
    }
    checkCompleted(where, root, clean);
    std::cout << where << " " << (killedAt.empty() ? "(completed)" : killedAt) << "\n";
    fs::remove_all(root);
  }

  // A write failure at operation n (one failing operation, or all from n on): one dialog for
  // the round, the log line with its reason, the records unchanged; after the retry the update
  // completes as a clean one.
  void faultAt(const std::string& kind, int64_t n, bool onward, const std::string& reason) {
    std::string plan = kind + "@" + std::to_string(n) + (onward ? "+" : "");
    fs::path root = dir.path() / plan;
    copyStore(templ, root);
    Run run = spawnVictim(root, server.url(""), plan, true);
    check(run.signal == 0 && run.status == 0, plan + ": the update completes after the retry");
    check(run.report.find("dialogs 1\n") != std::string::npos, plan + ": one write-error dialog for the round");
    check(run.report.find("log 写文件出错 ForceFileList,") != std::string::npos &&
              run.report.find(reason) != std::string::npos,
          plan + ": the write-error line with its reason");
    checkCompleted(plan, root, clean);
    fs::remove_all(root);

    // Without the retry the records stay as they were.
    root = dir.path() / (plan + "-stop");
    copyStore(templ, root);
    run = spawnVictim(root, server.url(""), plan, false);
    check(run.status == 4, plan + ": the update stops at the dialog");
    Snapshot now = snapshot(root);
    check(now["config/force.conf"] == before.at("config/force.conf"), plan + ": force.conf unchanged");
    check(now["config/_important.json"] == before.at("config/_important.json"), plan + ": _important.json unchanged");
    for (const auto& f : newFiles()) {
      const std::string& b = now[dataPath(f.res)];
      check(b == oldBytes(f.res) || b == f.bytes, plan + ": " + f.res + " partial");
    }
    std::cout << plan << " ok\n";
    fs::remove_all(root);
  }
};

int drive(int argc, char** argv) {
  std::string mode = argv[1];
  Driver d;
  if (mode == "kill" && argc == 4) {
    int group = std::atoi(argv[2]), groups = std::atoi(argv[3]);
    // One point past the clean run's count: a run that needs more operations is covered too.
    for (int64_t n = 1; n <= d.cleanOps + 1; ++n)
      if (n % groups == group) d.killAt(n);
  } else if (mode == "faults") {
    d.faultAt("enospc", 1, false, "No space left on device");   // the first file's write
    d.faultAt("eacces", 2, false, "Permission denied");         // the first file's rename
    d.faultAt("enospc", 5, true, "No space left on device");    // the disk stays full
    d.faultAt("eacces", 9, true, "Permission denied");          // the store turns read-only
  } else {
    std::cerr << "usage: force_crash kill <group> <groups> | faults\n";
    return 2;
  }
  if (g_failures) std::cerr << g_failures << " checks failed\n";
  return g_failures ? 1 : 0;
}

}  // namespace
}  // namespace harbor::testing

int main(int argc, char** argv) {
  using namespace harbor::testing;
  g_self = fs::canonical("/proc/self/exe").string();
  if (argc == 5 && std::string(argv[1]) == "victim") return victim(argv[2], argv[3], argv[4]);
  if (argc < 2) {
    std::cerr << "usage: force_crash kill <group> <groups> | faults\n";
    return 2;
  }
  return drive(argc, argv);
}
