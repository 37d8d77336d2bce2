#pragma once
// BackFileList: the background download during play. Fetches the background file list, compares
// it with the bundle manager's version records, and lets the bundle downloader fetch the missing
// bundles (highest level first) into the downloaded-bundle folder, watching its progress every
// 10 seconds: a queue that made no progress is cleared and refilled, a low disk pauses for 15
// seconds. Main thread only; the bundle files are written by the downloader's worker (temporary
// file and rename).
//
// Member names are the scripts' API and are kept as they are spelled.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/engine/json_tree.h"
#include "startup/base_downloader.h"
#include "startup/force_file_list.h"

namespace harbor {

class BackFileList : public BaseDownloader {
 public:
  using FileEntry = ForceFileList::FileEntry;

  static constexpr const char* DownloadType_Back = "back";
  static constexpr const char* DownloadType_hand = "hand";
  static constexpr const char* DownloadType_Notice = "notice";
  static constexpr float kStartDelay = 3.0f;
  static constexpr float kRetryDelay = 3.0f;
  static constexpr float kWatchInterval = 10.0f;
  static constexpr float kDiskLowInterval = 15.0f;
  // getLoadedSize recounts at most once per this many frames.
  static constexpr std::uint64_t kSizeFrames = 5;

  static BackFileList& Singleton();

  void Download() override;
  void onLoadCmp(const std::string& path, bool success, const Bytes* bytes) override;

  bool IsFileListLoaded() const { return fileArr.isArray(); }
  // Once until cancelled: compares, sorts by level, enables the downloader and queues after 3 s.
  void BeginBackDownload();
  // Clears the downloader's queue and stops the watch and a start still pending.
  void CancelDownload();
  bool IsDownloading() const;
  // Bytes of the bundles to fetch; -1 before the list arrived.
  std::int64_t totalSize();
  // Bytes of those bundles already present (recounted at most every 5 frames).
  std::int64_t getLoadedSize();
  bool isAllLoaded() { return getLoadedSize() >= totalSize(); }
  // The list's records of `language` ("language/name"), their server versions recorded; none
  // before the list arrived.
  std::optional<std::vector<FileEntry>> GetToDownloadLanguageFileList(const std::string& language);
  // The bundle address prefixes handed to the downloader with the list.
  void SetDownloadUrl(const std::vector<std::string>& list) { downloadUrlList = list; }

  // The web loader the list is fetched through; null: WWWLoader::Singleton() (tests and
  // benchmarks give each run its own).
  static inline WWWLoader* Loader = nullptr;

  std::string downloadType;
  std::vector<FileEntry> fileList;
  std::vector<std::string> downloadUrlList;
  engine::JsonNode fileArr;
  std::int32_t totalCount = 0;

 private:
  friend struct BackFileListTestAccess;
  BackFileList();
  static void reset();

  void compareFiles();
  void downloadBackList();
  void onCheckFailed();
  std::int64_t delayed(float seconds, void (BackFileList::*step)());
  static void stop(std::int64_t& id);

  std::int64_t m_totalSize = -1;
  bool downloadStarted = false;
  std::int64_t checkId = 0;
  std::uint64_t lastSizeFrame = 0;
  std::int64_t cacheLoadedSize = 0;
  std::int64_t lastLeftSize = 0;
  std::int64_t m_startId = 0;
  std::int64_t m_retryId = 0;
  std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

}  // namespace harbor
