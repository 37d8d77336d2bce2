#pragma once
// ForceFileList: the forced resource update before play. Fetches the forced file list, picks the
// files whose MD5 differs from force.conf, downloads them in parallel rounds through the web
// loader, checks each MD5, writes each file into the forced-update folder, keeps the journal
// tmpLoaded.conf so that an interrupted update resumes, and at the end records the new state in
// force.conf and _important.json. Main thread only.
//
// Crash consistency: every file, the journal and force.conf are replaced through
// engine::FileLayer (temporary file, then rename), and a journal entry is written only after
// its file is in place, so a kill at any moment leaves each forced file old or new, every
// journal entry true to its file, and force.conf at the last completed update. Temporary files
// of a killed run are removed when the next list arrives.
//
// Member names, texts and the operations' order are the scripts' and the start-up sequence's
// contract (the misspelt lastWirteTime included).

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "platform/engine/json_tree.h"
#include "resources/www_loader.h"
#include "startup/base_downloader.h"

namespace harbor {

class ForceFileList : public BaseDownloader, public std::enable_shared_from_this<ForceFileList> {
 public:
  struct FileEntry {
    std::string folder;  // the language of a variant, else empty
    std::string resName;
    int32_t version = 0;
    int32_t priority = 0;
    int32_t size = 0;
    std::string md5;
    // folder + "/" + resName for a variant, else resName.
    std::string key() const { return folder.empty() ? resName : folder + "/" + resName; }

    // A list record's "res" as (folder, name): "language/name" is split at the first '/' after
    // the first character, the rest staying whole for the name check.
    static std::pair<std::string, std::string> splitRes(const std::string& res);
    // The entry of list record `record` ("ver", "level", "size" and, withMd5, "md5"; anything
    // that is no scalar reads as 0 or empty) for the file folder/name.
    static FileEntry fromRecord(const engine::JsonNode& record, std::string folder, std::string name, bool withMd5);
  };

  // The instance; a fresh one after dispose() dropped the last.
  static ForceFileList& Singleton();

  // Logs the versions, keeps callback and fetches the list (urlIdx is left as Reset set it).
  void CheckUpdate(int localVersion, Callback callback);
  void SetDownloadUrl(const std::vector<std::string>& list) { downloadUrlList = list; }
  // The records of `language` ("language/name") of the last fetched list, without MD5; none
  // before any list was fetched. The list outlives dispose(), for the language downloads.
  static std::optional<std::vector<FileEntry>> GetToDownloadLanguageFileList(const std::string& language);

  // Shows a line on the loading view (the views install it; tests may record it).
  static inline std::function<void(const std::string&)> ShowLoadingTip;
  // The web loader the update fetches through; null: WWWLoader::Singleton() (tests and
  // benchmarks give each run its own).
  static inline WWWLoader* Loader = nullptr;

  void Download() override;
  void onLoadCmp(const std::string& path, bool success, const WWWLoader::Bytes* bytes) override;
  void onLoadUpdate(const std::string& path, float progress, std::uint64_t loadedBytes) override;
  std::string getDownloadUrl() override;

  virtual void startDownload();
  virtual void downloadFileList();
  virtual void tryComplete();
  virtual void onFileLoaded(const std::string& path, bool success, const WWWLoader::Bytes* bytes);

  int32_t ForceCheckVersion = 0;
  bool checkMD5 = true;
  bool hideLoading = false;
  std::vector<std::string> downloadUrlList;

  ~ForceFileList() override;

 private:
  friend struct ForceFileListTestAccess;
  // Drops the instance and the kept list (tests).
  static void resetState();
  ForceFileList();

  void checkTipFilesFailed();
  void dispose();
  std::string getForceFileUrl();
  void compare(const engine::JsonNode& files);
  bool isUnchanged(const std::string& name, const std::string& md5) const;
  void openNoNetwork(Callback retry);
  void saveJournal();
  void pruneJournal(const engine::JsonNode& files);
  bool recordCompletion();
  void fetchFile(const std::string& address, const std::string& version);
  void showLoadingTip(const std::string& text) const;
  // A callback that runs only while this instance is the live, undisposed one.
  std::function<void()> whileAlive(void (ForceFileList::*step)());

  engine::JsonNode newJson;            // bare name -> {"md5"}: becomes force.conf's records
  engine::JsonNode tmpJson;            // the journal: file key -> md5
  engine::JsonNode jsonForceUpdated;   // force.conf
  int64_t totalSize = 0;
  int64_t loadedSize = 0;
  std::string tmpLoadedPath;
  std::map<std::string, FileEntry> fileMap;                    // file key -> entry to fetch
  std::unordered_map<std::string, FileEntry> filePathMap;      // address -> entry
  std::unordered_map<std::string, bool> loadedMap;             // file key -> true
  std::unordered_map<std::string, int64_t> loadingSizeMap;     // address -> bytes so far
  std::vector<std::string> fileOrder;                          // file keys of fileMap, list order
  engine::JsonNode fileArr = engine::JsonNode::array();
  int32_t failedTimes = 0;
  int32_t filesFailedTimes = 0;
  bool hasFailedFile = false;
  double lastProgressTime = 0;
  double lastWirteTime = 0;
  int64_t fileFailedDelayId = 0;
  bool ended = false;
  std::unordered_map<std::string, bool> md5FailedMap;
  int32_t forceUrlIdx = 0;

  bool m_disposed = false;
  bool m_journalSupplied = false;  // a listed file was skipped because the journal held it
  int64_t m_round = 0;             // download rounds started
  int64_t m_writeErrorRound = -1;  // the round whose write-error dialog is open
};

}  // namespace harbor
