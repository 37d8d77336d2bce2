#pragma once
// VersionConfig: the version configuration fetched from the update server at start-up: the
// current application, forced-resource, background, server-list and notice versions, where to
// fetch each, and whether the client is in maintenance, repair or store-review mode. A round
// tries every address; four automatic rounds follow a failed one, then the no-network dialog
// (retry or quit). Main thread only.
//
// Field names are the scripts' API and are kept as they are spelled.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/json_tree.h"
#include "startup/base_downloader.h"

namespace harbor {

template <class T>
class SingleInstance;

class VersionConfig : public BaseDownloader {
 public:
  // Automatic rounds after the first failed one.
  static constexpr std::int32_t kAutoRetries = 4;

  static VersionConfig& Singleton();

  void Download() override;
  void onLoadCmp(const std::string& path, bool success, const Bytes* bytes) override;

  std::int32_t AppVersion = 0;
  bool IsForceUpdateApp = false;
  bool AppStoreUpdateApp = false;
  std::string AppStoreConfig;
  std::int32_t BackResVersion = 0;
  std::int32_t ForceResVersion = 0;
  std::int32_t ForceCheckForceVersion = 0;
  std::int32_t ServerListVersion = 0;
  std::int32_t NoticeVersion = 0;
  // Store-review mode; once true it stays true for the run.
  static inline bool IsInAuditing = false;
  bool doMarkCheck = false;
  std::string ForceLanguage;
  // "multiLanguage" exactly as received (texts or {"lan","desc","title","select"} objects);
  // null when absent.
  engine::JsonNode MultiLanguageList;
  std::string BackDownloadType;
  std::string MaintainDesc;
  // "repair" when it is an object; null otherwise.
  engine::JsonNode RepairJson;
  std::string CDNPath;
  std::vector<std::string> AppUrlList;
  std::vector<std::string> BackResUrlList;
  std::vector<std::string> ForceResUrlList;
  std::vector<std::string> ServerListUrlList;
  std::vector<std::string> NoticeUrlList;
  std::vector<std::string> LoginUrlList;
  std::vector<std::string> MarkUrlList;
  std::vector<std::string> ForceDownloadUrlList;
  std::vector<std::string> BackDownloadUrlList;
  // Automatic rounds used since the last dialog.
  std::int32_t failedTimes = 0;

  // The document as it may be logged: re-serialised with "codeKey" replaced when it parses as
  // an object, else only its length.
  static std::string RedactedForLog(std::string_view text);

 private:
  friend struct VersionConfigTestAccess;
  friend class SingleInstance<VersionConfig>;
  VersionConfig();
  static void reset();
  // Reads a parsed document into the fields; false when it is no object or has no "app".
  bool apply(const engine::JsonNode& doc);
};

}  // namespace harbor
