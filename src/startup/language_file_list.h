#pragma once
// LanguageFileList: downloads the files of one language from the forced and the background
// lists when the player switches language. Each file is fetched from the first forced (or
// background) address, formatted with the file's version as {0}, followed by the file key
// (percent-encoded per segment) and the bundle suffix. Files already present at their version
// count as loaded at once. Downloaded files are written on the main thread into the
// forced-update folder (temporary file and rename) and registered with ForceManager; the
// language is registered once all its files succeeded. Failed files are not retried.
// Main thread only.
//
// A second Download while one runs starts a new round: completions of the earlier one are
// ignored.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "resources/www_loader.h"
#include "startup/force_file_list.h"

namespace harbor {

class LanguageFileList {
 public:
  using FileEntry = ForceFileList::FileEntry;
  using CompleteCallback = std::function<void(bool success)>;
  using ProgressCallback = std::function<void(std::int64_t loaded, std::int64_t total)>;

  static LanguageFileList& Singleton();

  // Bytes still to fetch for `language`.
  std::int64_t ServerLanguageResSize(const std::string& language, bool includeBackRes);
  // True when the downloads started (or all files were present and it completed at once).
  bool Download(const std::string& language, CompleteCallback onComplete, ProgressCallback onProgress,
                bool includeBackRes);

  // The web loader the files are fetched through; null: WWWLoader::Singleton().
  static inline WWWLoader* Loader = nullptr;

  CompleteCallback onComplete;
  ProgressCallback onProgress;
  std::string resLanguage;
  std::int32_t backStartIdx = 0;
  std::vector<std::string> toDownloadList;
  std::vector<FileEntry> fileList;
  std::int32_t loadedNum = 0;
  std::int32_t failedNum = 0;
  std::int64_t totalSize = 0;
  std::int64_t loadedSize = 0;

 private:
  friend struct LanguageFileListTestAccess;
  LanguageFileList() = default;
  static void reset();

  // The entries of the language and their addresses, aligned one to one.
  struct Plan {
    std::vector<FileEntry> entries;
    std::vector<std::string> addresses;
    std::int32_t backStartIdx = 0;
    bool forcedAddress = false;
  };
  static Plan plan(const std::string& language, bool includeBackRes);
  void start();
  void onFileLoaded(std::uint64_t round, std::size_t index, bool success, const WWWLoader::Bytes* bytes);
  void completionTest();

  std::uint64_t m_round = 0;
  bool m_completed = false;
};

}  // namespace harbor
