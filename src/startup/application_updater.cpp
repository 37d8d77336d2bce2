#include "startup/application_updater.h"

#include <filesystem>
#include <memory>
#include <system_error>

#include "core/coroutine_manager.h"
#include "core/debuger.h"
#include "platform/engine/device.h"
#include "platform/engine/prefs.h"
#include "resources/path_util.h"
#include "resources/safe_name.h"
#include "sdk/game_sdk.h"
#include "startup/android_app_updater_monitor.h"
#include "startup/channel_manager.h"
#include "startup/local_config.h"
#include "startup/startup_tip.h"
#include "startup/text_format.h"
#include "startup/version_config.h"

namespace harbor {
namespace {

namespace fs = std::filesystem;
using engine::Prefs;

constexpr const char* kClassName = "ApplicationUpdater";
// The system's texts; the logs rely on them word for word.
constexpr const char* kNewVersion = "发现新版本，开始强更";
constexpr const char* kUrlAndSize = "url & size:";
constexpr const char* kNoUpdate = "app 没有更新";
constexpr const char* kOpenPage = "打开网页>>>";
constexpr const char* kInstall = "开始安装app";
constexpr const char* kStoreFailedOnStart = "跳转引用商店失败>>>";
constexpr const char* kStoreFailedOnInstall = "跳转应用商店失败>>>";

std::unique_ptr<ApplicationUpdater>& instance() {
  static std::unique_ptr<ApplicationUpdater> p;
  return p;
}

bool startsWithHttp(const std::string& s) { return s.rfind("http", 0) == 0; }

// Whether `path` names a file inside the downloaded-bundle folder (after resolving "." and
// ".." and symbolic links of the existing part).
bool insideDownloadFolder(const std::string& path) {
  if (path.empty()) return false;
  std::error_code ec;
  const fs::path folder = fs::weakly_canonical(PathUtil::GetBackABPath(), ec);
  if (ec) return false;
  const fs::path file = fs::weakly_canonical(path, ec);
  if (ec) return false;
  const fs::path rel = file.lexically_relative(folder);
  return !rel.empty() && rel != "." && *rel.begin() != "..";
}

// The stored package path when it may be used, else "" (with a warning for a path elsewhere).
std::string storedPackagePath() {
  const std::string path = Prefs::getString(ApplicationUpdater::APP_PATH_KEY);
  if (path.empty()) return {};
  if (!insideDownloadFolder(path)) {
    Debuger::Wrn("ApplicationUpdater: ignored a stored package path outside the download folder", path);
    return {};
  }
  return path;
}

bool isFile(const std::string& path) {
  std::error_code ec;
  return !path.empty() && fs::is_regular_file(path, ec);
}

// The last segment of an address, without its query or fragment.
std::string fileNameOf(const std::string& url) {
  std::string s = url.substr(0, url.find_first_of("?#"));
  const auto slash = s.rfind('/');
  return slash == std::string::npos ? s : s.substr(slash + 1);
}

void delayStop(std::int64_t id) {
  if (CoroutineManager* s = CoroutineManager::Singleton.get()) s->stopCoroutine(id);
}

}  // namespace

ApplicationUpdater::ApplicationUpdater() : BaseDownloader(kClassName) {}

ApplicationUpdater& ApplicationUpdater::Singleton() {
  auto& p = instance();
  if (!p) p.reset(new ApplicationUpdater());
  return *p;
}

void ApplicationUpdater::reset() {
  if (auto& p = instance(); p && p->installTimerID != -1) delayStop(p->installTimerID);
  instance().reset();
}

std::string ApplicationUpdater::getDownloadUrl() {
  return FormatText(getOrgUrl(), {ChannelManager::Channel(), LocalConfig::Singleton().ConfigTag, std::to_string(mVersion)});
}

void ApplicationUpdater::CheckUpdate(Callback callback, bool) {
  urlIdx = 0;
  mCallback = std::move(callback);
  const std::int32_t local = LocalConfig::Singleton().LocalAppVersion;
  if (local < mVersion) {
    Debuger::Log(kNewVersion, mVersion);
    appUrl = getDownloadUrl();
    const std::int32_t size = GameSDK::Singleton().GetURLFileSize(appUrl);
    Debuger::Log(kUrlAndSize, appUrl, size);
    StartupTip::Singleton().TipNewAppUpdate(mVersion, local, size, [this] { onYes(); }, [this] { onNo(); });
    return;
  }
  Debuger::Log(kNoUpdate);
  deleteStalePackage();
  if (mCallback) mCallback();
}

void ApplicationUpdater::deleteStalePackage() {
  if (Prefs::getString(APP_PATH_KEY).empty()) return;
  const std::string path = storedPackagePath();
  std::error_code ec;
  if (isFile(path) && !fs::remove(path, ec))
    Debuger::Wrn("ApplicationUpdater: could not delete the old package", path, ec.message());
  Prefs::deleteKey(APP_PATH_KEY);
  Prefs::deleteKey(APP_VER_KEY);
  Prefs::save();
}

void ApplicationUpdater::onYes() { startDownload(); }

void ApplicationUpdater::onNo() {
  if (VersionConfig::Singleton().IsForceUpdateApp) {
    GameSDK::Singleton().QuitGame();
    return;
  }
  if (mCallback) mCallback();
}

std::string ApplicationUpdater::savePath() const {
  return PathUtil::GetServerPath(PathUtil::GetBackABPath(), fileNameOf(appUrl));
}

void ApplicationUpdater::startDownload() {
  appDownloaded = false;
  const VersionConfig& config = VersionConfig::Singleton();
  if (Prefs::getInt(APP_VER_KEY) == mVersion && isFile(storedPackagePath())) {
    appDownloaded = true;
    StartupTip::Singleton().TipProgress(appUrl, 1.0f, 0, false);
    AndroidAppUpdaterMonitor::GetInstance();  // so a resume can send the player to the installer again
    tryInstallApp();
    return;
  }
  if (!config.AppStoreUpdateApp) {
    deleteStalePackage();
    const std::string name = fileNameOf(appUrl);
    if (!SafeName::Check(name, "application package")) {
      onAppDownloadErr();
      return;
    }
    m_savePath = savePath();
    AndroidAppUpdaterMonitor* monitor = AndroidAppUpdaterMonitor::GetInstance();
    if (!monitor) {
      Debuger::Err("ApplicationUpdater: no world to receive the download messages");
      onAppDownloadErr();
      return;
    }
    monitor->Init([this] { onAppDownloaded(); }, [this] { onAppDownloadErr(); });
    GameSDK::Singleton().DownloadAndSaveApp(appUrl, m_savePath, AndroidAppUpdaterMonitor::GameObjectName,
                                            AndroidAppUpdaterMonitor::MonitorFuncName);
    return;
  }
  if (startsWithHttp(config.AppStoreConfig)) {
    Debuger::Log(kOpenPage);
    engine::Device::openURL(config.AppStoreConfig);
    return;
  }
  AndroidAppUpdaterMonitor::GetInstance();
  openStore(kStoreFailedOnStart);
}

void ApplicationUpdater::openStore(const char* storeFailedText) {
  if (!GameSDK::Singleton().JumpToAppStore()) {
    Debuger::Err(storeFailedText);
    engine::Device::openURL(appUrl);
  }
}

void ApplicationUpdater::onAppDownloaded() {
  appDownloaded = true;
  Prefs::setString(APP_PATH_KEY, m_savePath);
  Prefs::setInt(APP_VER_KEY, mVersion);
  Prefs::save();
  tryInstallApp();
}

void ApplicationUpdater::onAppDownloadErr() {
  StartupTip::Singleton().TipNoNetwork(kClassName, [this] { onYes(); }, [this] { onNo(); });
}

void ApplicationUpdater::tryInstallApp() {
  installTimerID = -1;
  if (appDownloaded) {
    Debuger::Log(kInstall);
    const std::string path = storedPackagePath();
    if (isFile(path)) GameSDK::Singleton().InstallApp(path);
    return;
  }
  const VersionConfig& config = VersionConfig::Singleton();
  if (!config.AppStoreUpdateApp) return;
  if (startsWithHttp(config.AppStoreConfig)) {
    Debuger::Log(kOpenPage);
    engine::Device::openURL(config.AppStoreConfig);
    return;
  }
  openStore(kStoreFailedOnInstall);
}

void ApplicationUpdater::OnAppPause(bool paused) {
  CoroutineManager* scheduler = CoroutineManager::Singleton.get();
  if (paused) {
    if (installTimerID != -1) delayStop(installTimerID);
    installTimerID = -1;
    return;
  }
  if (!scheduler) return;
  if (installTimerID != -1) delayStop(installTimerID);
  // Kept as the player knows it: every resume sends the player to the installer or the store
  // again, also one who came back without updating.
  installTimerID = scheduler->delayedCall(kInstallDelay, [this] { tryInstallApp(); });
}

}  // namespace harbor
