/*
 * Runs start-up as a chain of callbacks from Start to startEnd. Start migrates old files, settles
 * the address list and fetches VersionConfig; after the language choice, updateApp hands its
 * versions and addresses to the other downloaders. The application check and, when wanted, the
 * review mark meet in endBaseCheck, followed by maintenance, repair, the forced update and the
 * final loads. A maintenance notice or a repair with restart ends the chain early: stopped records
 * which, and the caller's callback is not called.
 */
#include "startup/startup_manager.h"

#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <system_error>

#include "core/debuger.h"
#include "platform/engine/console_log.h"
#include "platform/engine/device.h"
#include "platform/engine/file_layer.h"
#include "platform/engine/json_tree.h"
#include "platform/engine/prefs.h"
#include "platform/engine/screen.h"
#include "platform/engine/stored_tree.h"
#include "platform/engine/system_language.h"
#include "resources/ab_manager.h"
#include "resources/abc_manager.h"
#include "resources/config_manager.h"
#include "resources/force_manager.h"
#include "resources/path_util.h"
#include "resources/res_dep_manager.h"
#include "resources/www_loader.h"
#include "startup/application_updater.h"
#include "startup/back_file_list.h"
#include "startup/channel_manager.h"
#include "startup/force_file_list.h"
#include "startup/game_launcher.h"
#include "startup/history_server.h"
#include "startup/language_config.h"
#include "startup/local_config.h"
#include "startup/notice.h"
#include "startup/server_list.h"
#include "startup/single_instance.h"
#include "startup/special_marker.h"
#include "startup/startup_tip.h"
#include "startup/version_config.h"
#include "startup/version_config_checker.h"

namespace harbor {

namespace fs = std::filesystem;
using engine::Prefs;

namespace {

// A file in the stored tree format starts with a tag byte in 1..7; anything else (an empty or
// unreadable file included) is an older client's JSON text.
bool isStoredTree(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  char first = 0;
  // JSON text starting with '{' gives byte 123, and leading blanks give 9, 10, 13 or 32, so none
  // of them passes for a tag.
  return in.get(first) && first >= 1 && first <= 7;
}

std::optional<std::string> readFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  // No value means the file could not be opened; an empty file gives an empty string.
  if (!in) return std::nullopt;
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

void removeFile(const fs::path& path) {
  std::error_code ec;
  if (fs::exists(path, ec)) engine::FileLayer::Remove(path);
}

void removeFolder(const std::string& path) {
  std::error_code ec;
  // The error_code forms do not throw on file system errors: a folder that cannot be deleted is
  // left and start-up goes on.
  if (!path.empty() && fs::exists(path, ec)) fs::remove_all(path, ec);
}

void setMarker(const char* key) {
  // Callers read the key with a default of -1 and take 0 or more as done, so 1 counts as set.
  Prefs::setInt(key, 1);
  Prefs::save();
}

// After a Clear of the repair order: the live resource store reads its records again.
void reloadStoreRecords() { ABManager::Singleton().ReloadVersionConf(); }

}  // namespace

StartupManager& StartupManager::Singleton() { return SingleInstance<StartupManager>::get(); }

void StartupManager::reset() { SingleInstance<StartupManager>::drop(); }

void StartupManager::Start(Callback callback) {
  engine::Screen::setSleepTimeout(engine::Screen::kNeverSleep);
  Debuger::Log("系统语言 > ", std::string(engine::SystemLanguageName(engine::Device::systemLanguage())));
  LanguageConfig::LoadLanguage();
  ChannelManager::Init();
  // Both migrations come before LocalConfig and ForceManager are first used here, so neither meets
  // a file in the older format.
  migrateLocalConfig();
  migrateForceFile();
  callBack = std::move(callback);
  PathUtil::InitPath();
  LocalConfig& local = LocalConfig::Singleton();
  local.Init();
  // A set UpdateServer replaces the configured addresses. This follows Init, and the list is
  // emptied before it is rebuilt, so no earlier address stays beside the new ones.
  if (!UpdateServer.empty()) {
    local.channelUrlList = {UpdateServer};
    local.loginUrlList = {UpdateServer};
    local.ConfigUrlList.clear();
    local.MakeUrlList(local.usingJson.get("configUrl").asString(), local.ConfigUrlList);
  }
  if (local.IsNewApp) {
    Debuger::Log("这是新包");
    PathUtil::ClearForce();
    ForceManager::Singleton().Clear();
  } else if (local.IsOldApp) {
    Debuger::Log("这是老包");
    PathUtil::ClearConfigAndForceAndBack();
  }
  // The engine stand-in keeps no cache of downloaded bundles of its own: nothing to clear.
  WWWLoader::Singleton().UseCache(false);
  engine::ConsoleLog::error("LocalConfig.Singleton.ConfigUrlList.count=" + std::to_string(local.ConfigUrlList.size()));
  for (const auto& url : local.ConfigUrlList) engine::ConsoleLog::error("url=" + url);
  VersionConfig::Singleton().SetUrlList(local.ConfigUrlList);
  VersionConfigChecker::Singleton().SetUrlList(local.ConfigUrlList);
  VersionConfig::Singleton().CheckUpdate([this] { selectLanguage(); }, false);
}

void StartupManager::migrateLocalConfig() {
  if (GameLauncher::CompatibleFlag <= 13 || Prefs::getInt(kLocalConfigVersionKey, -1) >= 0) return;
  // Set before the file is looked at, so the migration is tried once, whatever it finds.
  // EnsureSetup is needed because Start calls InitPath only later.
  setMarker(kLocalConfigVersionKey);
  PathUtil::EnsureSetup();
  const fs::path stored = fs::path(PathUtil::GetConfigPath()) / "LocalConfig.json";
  std::error_code ec;
  // With no file, or one already in the tree format, nothing is erased; otherwise the config,
  // force and back folders all go.
  if (!fs::exists(stored, ec) || isStoredTree(stored)) return;
  engine::FileLayer::Remove(stored);
  removeFolder(PathUtil::GetConfigPath());
  removeFolder(PathUtil::abforcepath);
  removeFolder(PathUtil::abBackPath);
}

void StartupManager::migrateForceFile() {
  if (Prefs::getInt(kForceFileSaveTypeKey, -1) >= 0) return;
  setMarker(kForceFileSaveTypeKey);
  PathUtil::EnsureSetup();
  const fs::path force = PathUtil::ForceFileListOutPath;
  std::error_code ec;
  if (!fs::exists(force, ec) || isStoredTree(force)) return;
  removeFile(PathUtil::ForceFileTmpLoadedPath);
  std::string error;
  auto text = readFile(force);
  auto parsed = text ? engine::JsonNode::parse(*text, &error) : std::nullopt;
  if (!parsed) {
    // Records that cannot be read name nothing reliably: the next forced update fetches anew.
    Debuger::Wrn("force.conf is no JSON text, dropped: ", error);
    engine::FileLayer::Remove(force);
    return;
  }
  // Unlike migrateLocalConfig, this keeps the content: the same records are written back to the
  // same path as a stored tree.
  if (!engine::StoredTree::Save(*parsed, force, &error)) Debuger::Err("force.conf rewrite failed: ", error);
}

// Asks the player only when no language is chosen yet and the server offers some. The chain then
// waits for the answer, as updateApp runs from the tip's callback.
void StartupManager::selectLanguage() {
  const engine::JsonNode& languages = VersionConfig::Singleton().MultiLanguageList;
  if (LanguageConfig::LanguageSelected() || languages.size() == 0) {
    updateApp();
    return;
  }
  StartupTip::Singleton().ShowLanguageSelect(languages, [this](const std::string& language) {
    LanguageConfig::SelectLanguage(language);
    ForceManager::Singleton().AddUpdateLanguage(language);
    ForceManager::Singleton().UpdateEnd();
    updateApp();
  });
}

void StartupManager::updateApp() {
  VersionConfig& config = VersionConfig::Singleton();
  // A language forced by the server overrides the player's choice. It is added to ForceManager's
  // list only when absent, so repeated starts do not add it again.
  if (!config.ForceLanguage.empty()) {
    PathUtil::resLanguage = config.ForceLanguage;
    LanguageConfig::SelectLanguage(config.ForceLanguage);
    ForceManager& index = ForceManager::Singleton();
    bool listed = false;
    for (const auto& language : index.LoadLanguageList()) listed = listed || language == config.ForceLanguage;
    if (!listed) {
      index.AddUpdateLanguage(config.ForceLanguage);
      index.UpdateEnd();
    }
  }
  // Each downloader gets its version and addresses before any CheckUpdate on it; -1 goes to those
  // for which VersionConfig carries no version.
  auto feed = [](BaseDownloader& downloader, std::int32_t version, const std::vector<std::string>& urls) {
    downloader.Reset(version);
    downloader.SetUrlList(urls);
  };
  feed(ApplicationUpdater::Singleton(), config.AppVersion, config.AppUrlList);
  ForceFileList& force = ForceFileList::Singleton();
  force.ForceCheckVersion = config.ForceCheckForceVersion;
  feed(force, config.ForceResVersion, config.ForceResUrlList);
  force.SetDownloadUrl(config.ForceDownloadUrlList);
  BackFileList& back = BackFileList::Singleton();
  back.downloadType = config.BackDownloadType;
  feed(back, config.BackResVersion, config.BackResUrlList);
  back.SetDownloadUrl(config.BackDownloadUrlList);
  feed(ServerList::Singleton(), config.ServerListVersion, config.ServerListUrlList);
  feed(Notice::Singleton(), config.NoticeVersion, config.NoticeUrlList);
  feed(HistoryServer::Singleton(), -1, config.LoginUrlList);
  feed(SpecialMarker::Singleton(), -1, config.MarkUrlList);

  // flagTotal is fixed before either check starts, so even an immediate callback is compared with
  // the right total. With 2, the first callback raises flag to 1 and waits, the second raises it
  // to 2 and goes on; with 1, the application check alone suffices.
  if (VersionConfig::IsInAuditing || !config.doMarkCheck) {
    flagTotal = 1;
  } else {
    flagTotal = 2;
    SpecialMarker::Singleton().CheckUpdate([this] { endBaseCheck(); }, false);
  }
  ApplicationUpdater::Singleton().CheckUpdate([this] { endBaseCheck(); }, false);
}

void StartupManager::endBaseCheck() {
  ++flag;
  if (flag >= flagTotal) maintainOrRepair();
}

void StartupManager::maintainOrRepair() {
  VersionConfig& config = VersionConfig::Singleton();
  if (!config.MaintainDesc.empty()) {
    stopped = Stop::Maintenance;
    StartupTip::Singleton().TipForRestartGame(config.MaintainDesc, nullptr);
    return;
  }
  const engine::JsonNode& repair = config.RepairJson;
  if (repair.isObject()) {
    const engine::JsonNode& version = repair.get("resVersion");
    // The order runs only for clients below resVersion: with resVersion 120, a local version of
    // 119 is repaired and 120 is not. A set kRepairKey also blocks it.
    if (!version.isScalar() || version.kind() != engine::JsonNode::Kind::Number) {
      Debuger::Wrn("repair order without an integer resVersion ignored: ", repair.dump());
    } else if (LocalConfig::Singleton().LocalForceResVersion < version.asInt() && Prefs::getInt(kRepairKey, -1) < 0) {
      const bool all = repair.get("all").asBool();
      const bool force = repair.get("force").asBool();
      const bool back = repair.get("back").asBool();
      const bool pref = repair.get("pref").asBool();
      Debuger::Wrn("修复客户端>", all, force, back, pref);
      if (all) {
        PathUtil::ClearConfigAndForceAndBack();
        reloadStoreRecords();
        Prefs::deleteAll();
      } else {
        if (force) {
          PathUtil::ClearForce();
          reloadStoreRecords();
        }
        if (back) {
          PathUtil::ClearBack();
          reloadStoreRecords();
        }
        if (pref) Prefs::deleteAll();
      }
      // Set after the clearing, because deleteAll would wipe it. If a restart follows, the marker
      // survives this run; the next start skips the order, deletes the key below and continues to
      // updateForce. Without the marker, a version still below resVersion would bring the restart
      // tip back every time.
      setMarker(kRepairKey);
      if (repair.get("restart").asBool()) {
        stopped = Stop::RepairRestart;
        StartupTip::Singleton().TipForRestartGame(repair.get("tip").asString(), nullptr);
        return;
      }
    }
  }
  if (Prefs::hasKey(kRepairKey)) {
    Prefs::deleteKey(kRepairKey);
    Prefs::save();
  }
  updateForce();
}

// IsInAuditing may come from VersionConfig or from SpecialMarker's reply; both are settled by now,
// since endBaseCheck waited for them.
void StartupManager::updateForce() {
  if (VersionConfig::IsInAuditing) {
    Debuger::Err("过审状态跳过ForceFileList更新");
    startEnd();
    return;
  }
  ForceFileList::Singleton().CheckUpdate(LocalConfig::Singleton().LocalForceResVersion, [this] { startEnd(); });
}

void StartupManager::startEnd() {
  AbcManager::Singleton().Init(VersionConfig::IsInAuditing);
  LocalConfig& local = LocalConfig::Singleton();
  local.SaveToLocal(VersionConfig::Singleton().ForceResVersion);
  // A new or old package makes both loads below start afresh instead of relying on what an earlier
  // package left.
  const bool forceReload = local.IsNewApp || local.IsOldApp;
  ResDepManager::Singleton().LoadDeps(forceReload);
  ConfigManager::Singleton().LoadBeans(forceReload);
  // No callback is passed, so start-up does not wait for the server list or the notice; listeners
  // learn of the list from the ServerListLoaded event.
  ServerList::Singleton().CheckUpdate(nullptr, true);
  Notice::Singleton().CheckUpdate(nullptr, true);
  StartupTip& tip = StartupTip::Singleton();
  tip.DisposeView();
  // Comes after LoadDeps, whose data this question is put to; a language without resources gives
  // way to the default.
  if (!ResDepManager::Singleton().HasLanguage(PathUtil::resLanguage)) PathUtil::resLanguage = LanguageConfig::DefaultLanguage;
  engine::ConsoleLog::info("最终使用语言>" + PathUtil::resLanguage);
  --PathUtil::codeOffset;
  // Set before the callback, so code run from it already sees start-up as completed.
  stopped = Stop::Completed;
  if (callBack) callBack();
}

}  // namespace harbor
