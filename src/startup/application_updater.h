#pragma once
// ApplicationUpdater: during start-up, finds whether the installed application is older than
// the version configuration's "app", asks the player, and then downloads the new package
// through GameSDK and installs it, or sends the player to the store or a web page. Its callback
// tells the start-up sequence that no update is needed or that an optional one was declined.
// Main thread only.
//
// The downloaded package's path ("afu_TempAppKey") and application version
// ("afu_TempAppVerKey") are player preferences: a package of the same version is reused on the
// next start, and deleted on the first start that needs no update. Only a stored path inside the
// downloaded-bundle folder is ever deleted or installed; any other is ignored with a warning.
//
// Member names are the scripts' API and are kept as they are spelled.

#include <cstdint>
#include <string>

#include "startup/base_downloader.h"

namespace harbor {

class ApplicationUpdater : public BaseDownloader {
 public:
  static constexpr const char* APP_PATH_KEY = "afu_TempAppKey";
  static constexpr const char* APP_VER_KEY = "afu_TempAppVerKey";
  // Seconds between a resume and the next install attempt.
  static constexpr float kInstallDelay = 3.0f;

  static ApplicationUpdater& Singleton();

  void CheckUpdate(Callback callback, bool useCache) override;
  // getOrgUrl() formatted with {0} channel id, {1} configuration tag, {2} mVersion.
  std::string getDownloadUrl() override;
  // Paused: the pending install attempt is dropped. Resumed: one is scheduled after 3 s.
  void OnAppPause(bool paused);

  std::string appUrl;
  bool appDownloaded = false;
  std::int64_t installTimerID = -1;

 private:
  friend struct ApplicationUpdaterTestAccess;
  ApplicationUpdater();
  static void reset();

  void onYes();
  void onNo();
  void startDownload();
  void onAppDownloaded();
  void onAppDownloadErr();
  void tryInstallApp();
  // Opens the store, or the store's web page, or the package address when there is no store.
  void openStore(const char* storeFailedText);
  // Deletes a package left by an earlier download and both preferences.
  void deleteStalePackage();
  // Where the package is saved: the downloaded-bundle folder and the address's last segment.
  std::string savePath() const;

  std::string m_savePath;
};

}  // namespace harbor
