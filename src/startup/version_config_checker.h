#pragma once
// VersionConfigChecker: the in-game check of the version configuration that the scripts run
// during play. It calls back only when an update is needed; no automatic rounds, no dialog.
// Main thread only. Field names are the scripts' API.

#include <cstdint>
#include <string>

#include "startup/base_downloader.h"

namespace harbor {

template <class T>
class SingleInstance;

class VersionConfigChecker : public BaseDownloader {
 public:
  static VersionConfigChecker& Singleton();

  void Download() override;
  // Calls mCallback only when the local application version is below AppVersion, or the local
  // forced-resource version is below ForceResVersion and TipForceResInGame is set.
  void onLoadCmp(const std::string& path, bool success, const Bytes* bytes) override;

  std::int32_t AppVersion = 0;
  bool IsForceUpdateApp = false;
  bool AppStoreUpdateApp = false;
  std::int32_t ForceResVersion = 0;
  bool TipForceResInGame = false;
  bool IsForceUpdateResInGame = false;
  std::string Content;  // the fetched text, whole
  bool Success = false;

 private:
  friend struct VersionConfigCheckerTestAccess;
  friend class SingleInstance<VersionConfigChecker>;
  VersionConfigChecker();
  static void reset();
};

}  // namespace harbor
