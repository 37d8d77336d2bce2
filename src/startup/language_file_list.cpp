#include "startup/language_file_list.h"

#include <memory>
#include <string_view>

#include "core/debuger.h"
#include "platform/engine/file_layer.h"
#include "resources/ab_manager.h"
#include "resources/force_manager.h"
#include "resources/path_util.h"
#include "resources/safe_name.h"
#include "startup/back_file_list.h"
#include "startup/text_format.h"
#include "startup/url_path.h"
#include "startup/version_config.h"

namespace harbor {
namespace {

// The system's text; the logs rely on it word for word.
constexpr const char* kWriteError = "写文件出错 LanguageFileList";

std::unique_ptr<LanguageFileList>& instance() {
  static std::unique_ptr<LanguageFileList> p;
  return p;
}

WWWLoader& loader() { return LanguageFileList::Loader ? *LanguageFileList::Loader : WWWLoader::Singleton(); }

// base formatted with the file's version as {0}, then the encoded key and the bundle suffix:
// the form of the forced list's file addresses.
std::string addressOf(const std::string& base, const LanguageFileList::FileEntry& e) {
  return FormatText(base, {std::to_string(e.version)}) + EncodeUrlPath(e.key()) + std::string(PathUtil::SuffixFor(e.resName));
}

// Where a language file lies: the forced-update folder, the language folder, the name with
// ".9" when it has no dot (as the forced update writes its language records).
std::string targetOf(const LanguageFileList::FileEntry& e) {
  return PathUtil::GetForceABPath() + e.folder + "/" + e.resName + std::string(PathUtil::SuffixFor(e.resName));
}

bool usable(const LanguageFileList::FileEntry& e) {
  return SafeName::Check(e.key(), "language file") && !engine::FileLayer::IsTemp(e.resName);
}

}  // namespace

LanguageFileList& LanguageFileList::Singleton() {
  auto& p = instance();
  if (!p) p.reset(new LanguageFileList());
  return *p;
}

void LanguageFileList::reset() { instance().reset(); }

LanguageFileList::Plan LanguageFileList::plan(const std::string& language, bool includeBackRes) {
  Plan p;
  const VersionConfig& config = VersionConfig::Singleton();
  p.forcedAddress = !config.ForceDownloadUrlList.empty();
  // A list that has not arrived counts as empty.
  for (FileEntry& e : ForceFileList::GetToDownloadLanguageFileList(language).value_or(std::vector<FileEntry>{})) {
    if (!p.forcedAddress || !usable(e)) continue;
    p.addresses.push_back(addressOf(config.ForceDownloadUrlList.front(), e));
    p.entries.push_back(std::move(e));
  }
  p.backStartIdx = static_cast<std::int32_t>(p.entries.size());
  // Background entries come only with a background address, so entries and addresses stay one
  // to one.
  if (includeBackRes && !config.BackDownloadUrlList.empty()) {
    auto back = BackFileList::Singleton().GetToDownloadLanguageFileList(language).value_or(std::vector<FileEntry>{});
    for (FileEntry& e : back) {
      if (!usable(e)) continue;
      p.addresses.push_back(addressOf(config.BackDownloadUrlList.front(), e));
      p.entries.push_back(std::move(e));
    }
  }
  return p;
}

std::int64_t LanguageFileList::ServerLanguageResSize(const std::string& language, bool includeBackRes) {
  ABManager& manager = ABManager::Singleton();
  std::int64_t size = 0;
  for (const FileEntry& e : plan(language, includeBackRes).entries)
    if (manager.GetLocalVersion(e.resName, e.folder, true) < e.version) size += e.size;
  return size;
}

bool LanguageFileList::Download(const std::string& language, CompleteCallback complete, ProgressCallback progress,
                                bool includeBackRes) {
  ++m_round;  // completions of an earlier round are ignored from here on
  onComplete = std::move(complete);
  onProgress = std::move(progress);
  resLanguage = language;
  Plan p = plan(language, includeBackRes);
  fileList = std::move(p.entries);
  toDownloadList = std::move(p.addresses);
  backStartIdx = p.backStartIdx;
  if (!p.forcedAddress || toDownloadList.empty()) return false;
  start();
  return true;
}

void LanguageFileList::start() {
  totalSize = loadedSize = 0;
  loadedNum = failedNum = 0;
  m_completed = false;
  ABManager& manager = ABManager::Singleton();
  const std::uint64_t round = m_round;
  for (std::size_t i = 0; i < fileList.size(); ++i) {
    const FileEntry& e = fileList[i];
    totalSize += e.size;
    if (manager.GetLocalVersion(e.resName, e.folder, true) < e.version) {
      // The record that becomes local once the file is in place, so the size left reaches 0.
      manager.SetServerVersion(e.resName, e.folder, e.version, "");
      loader().Download(
          toDownloadList[i],
          [self = this, round, i](const std::string&, bool success, const WWWLoader::Bytes* bytes) {
            if (instance().get() == self) self->onFileLoaded(round, i, success, bytes);
          },
          nullptr, std::to_string(e.version));
    } else {
      ++loadedNum;
      loadedSize += e.size;
    }
  }
  completionTest();
}

void LanguageFileList::onFileLoaded(std::uint64_t round, std::size_t index, bool success,
                                    const WWWLoader::Bytes* bytes) {
  if (round != m_round || index >= fileList.size()) return;
  const FileEntry& e = fileList[index];
  const std::string& path = toDownloadList[index];
  if (success && bytes) {
    std::string error;
    const std::string_view data(reinterpret_cast<const char*>(bytes->data()), bytes->size());
    if (engine::FileLayer::Replace(targetOf(e), data, &error)) {
      ABManager::Singleton().RemoveServerToLocal(e.key());
      ForceManager::Singleton().AddUpdateFile(e.resName);
      ForceManager::Singleton().UpdateEnd();
      ++loadedNum;
      loadedSize += e.size;
      if (onProgress) onProgress(loadedSize, totalSize);
    } else {
      Debuger::Err(kWriteError, path, error);
      ++failedNum;
    }
  } else {
    ++failedNum;
  }
  completionTest();
}

void LanguageFileList::completionTest() {
  if (m_completed || loadedNum + failedNum < static_cast<std::int32_t>(toDownloadList.size())) return;
  m_completed = true;
  const bool ok = failedNum == 0;
  // Kept as it is: a language downloaded again is listed again.
  if (ok) ForceManager::Singleton().AddUpdateLanguage(resLanguage);
  ForceManager::Singleton().UpdateEnd();
  if (onComplete) onComplete(ok);
}

}  // namespace harbor
