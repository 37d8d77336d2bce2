#include "startup/back_file_list.h"

#include <algorithm>

#include "core/coroutine_manager.h"
#include "core/debuger.h"
#include "platform/engine/world.h"
#include "resources/ab_down_loader.h"
#include "resources/ab_manager.h"
#include "resources/path_util.h"
#include "resources/safe_name.h"
#include "sdk/game_sdk.h"
#include "startup/json_read.h"
#include "startup/local_config.h"
#include "startup/single_instance.h"

namespace harbor {
namespace {

constexpr const char* kClassName = "BackFileList";
// The system's texts; the logs rely on them word for word.
constexpr const char* kListFailed = "偷跑列表下载失败，请检查网络链接";
constexpr const char* kCount = "-----------偷跑长度";
constexpr const char* kDone = "-----------偷跑已完成";
constexpr const char* kDiskLow = "-----------磁盘空间不足，偷跑稍后再作尝试";

std::string textOf(const engine::JsonNode* n) { return n && n->isScalar() ? n->text() : std::string(); }

}  // namespace

BackFileList::BackFileList() : BaseDownloader(kClassName) {}

BackFileList& BackFileList::Singleton() { return SingleInstance<BackFileList>::get(); }

BackFileList::~BackFileList() {
  stop(checkId);
  stop(m_startId);
  stop(m_retryId);
}

void BackFileList::reset() { SingleInstance<BackFileList>::drop(); }

std::int64_t BackFileList::delayed(float seconds, void (BackFileList::*step)()) {
  CoroutineManager* scheduler = CoroutineManager::Singleton.get();
  if (!scheduler) return 0;
  std::weak_ptr<bool> alive = m_alive;
  return scheduler->delayedCall(seconds, [this, alive, step] {
    if (alive.lock()) (this->*step)();
  });
}

void BackFileList::stop(std::int64_t& id) {
  if (id != 0)
    if (CoroutineManager* s = CoroutineManager::Singleton.get()) s->stopCoroutine(id);
  id = 0;
}

void BackFileList::Download() {
  const std::string url = getDownloadUrl() + "?" + std::to_string(LocalTicks());
  (Loader ? *Loader : WWWLoader::Singleton()).Download(url, completeHandler(), nullptr, "", false);
}

void BackFileList::onLoadCmp(const std::string& path, bool success, const Bytes* bytes) {
  BaseDownloader::onLoadCmp(path, success, bytes);
  if (!Loaded) return;
  fileList.clear();
  if (bytes && success) {
    if (LocalConfig::Singleton().FullPackage) {
      if (mCallback) mCallback();
      return;
    }
    engine::JsonNode doc = json_read::Parse(std::string_view(reinterpret_cast<const char*>(bytes->data()), bytes->size()));
    const engine::JsonNode* files = doc.isObject() ? doc.find("files") : nullptr;
    if (files && files->isArray()) {
      fileArr = *files;
      totalCount = static_cast<std::int32_t>(fileArr.children().size());
      m_totalSize = -1;
      ABManager::Singleton().SaveVersionToDisk();
      ABDownLoader::Singleton().SetDownLoadServers(downloadUrlList);
      if (mCallback) mCallback();
      return;
    }
  }
  Debuger::Err(kListFailed, path);
  // Kept as it was: the list is fetched again every 3 s for as long as it fails.
  stop(m_retryId);
  m_retryId = delayed(kRetryDelay, &BackFileList::ReDownload);
}

void BackFileList::compareFiles() {
  if (!fileArr.isArray()) return;
  m_totalSize = 0;
  lastSizeFrame = 0;
  cacheLoadedSize = 0;
  fileList.clear();
  ABManager& manager = ABManager::Singleton();
  for (const engine::JsonNode& r : fileArr.children()) {
    if (!r.isObject()) continue;
    auto [folder, name] = FileEntry::splitRes(textOf(r.find("res")));
    if (!folder.empty() && folder != PathUtil::resLanguage) continue;
    if (!SafeName::Check(ABDownLoader::KeyOf(name, folder), "background bundle")) continue;
    FileEntry e = FileEntry::fromRecord(r, folder, name, true);
    manager.SetServerVersion(name, folder, e.version, e.md5);
    const std::optional<std::string> forced = manager.GetForceFileMD5(name);
    const std::string have = forced ? *forced : manager.GetLocalMD5(name, folder, false);
    if (e.md5 == have) continue;
    m_totalSize += e.size;
    fileList.push_back(std::move(e));
  }
}

void BackFileList::BeginBackDownload() {
  if (downloadStarted) return;
  downloadStarted = true;
  compareFiles();
  std::stable_sort(fileList.begin(), fileList.end(),
                   [](const FileEntry& a, const FileEntry& b) { return a.priority > b.priority; });
  ABDownLoader::Singleton().SetDownloadEnable(true);
  stop(m_startId);
  m_startId = delayed(kStartDelay, &BackFileList::downloadBackList);
}

void BackFileList::downloadBackList() {
  m_startId = 0;
  Debuger::Log(kCount, fileList.size());
  stop(checkId);
  if (fileList.empty()) return;
  ABDownLoader& downloader = ABDownLoader::Singleton();
  for (const FileEntry& e : fileList) downloader.Load(e.resName, e.folder, nullptr, nullptr, e.version, false);
  checkId = delayed(kWatchInterval, &BackFileList::onCheckFailed);
}

std::int64_t BackFileList::getLoadedSize() {
  if (m_totalSize < 0) compareFiles();
  if (m_totalSize < 0) return 0;
  if (cacheLoadedSize >= m_totalSize) return m_totalSize;
  const std::uint64_t frame = engine::Time::frameCount();
  if (frame < lastSizeFrame + kSizeFrames) return cacheLoadedSize;
  lastSizeFrame = frame;
  ABManager& manager = ABManager::Singleton();
  std::int64_t loaded = 0;
  for (const FileEntry& e : fileList)
    if (manager.GetLocalVersion(e.resName, e.folder, true) >= e.version) loaded += e.size;
  cacheLoadedSize = loaded;
  return loaded;
}

std::int64_t BackFileList::totalSize() {
  if (!fileArr.isArray()) return -1;
  if (m_totalSize < 0) compareFiles();
  return m_totalSize;
}

void BackFileList::onCheckFailed() {
  checkId = 0;
  ABDownLoader& downloader = ABDownLoader::Singleton();
  if (downloader.downloadEnable()) {
    const std::int64_t left = totalSize() - getLoadedSize();
    const bool unchanged = left == lastLeftSize;
    lastLeftSize = left;
    if (unchanged || downloader.IsFree()) {
      if (unchanged) {
        downloader.ClearAll();
        downloader.SetDownloadEnable(true);
      }
      if (!GameSDK::Singleton().IsDiskLowMemory()) {
        compareFiles();
        if (!fileList.empty()) {
          downloadBackList();
          return;
        }
        Debuger::Log(kDone);
        return;
      }
      Debuger::Log(kDiskLow);
      checkId = delayed(kDiskLowInterval, &BackFileList::onCheckFailed);
      return;
    }
  }
  checkId = delayed(kWatchInterval, &BackFileList::onCheckFailed);
}

void BackFileList::CancelDownload() {
  downloadStarted = false;
  ABDownLoader::Singleton().ClearAll();
  stop(checkId);
  stop(m_startId);
}

bool BackFileList::IsDownloading() const { return downloadStarted && ABDownLoader::Singleton().downloadEnable(); }

std::optional<std::vector<BackFileList::FileEntry>> BackFileList::GetToDownloadLanguageFileList(
    const std::string& language) {
  if (!fileArr.isArray()) return std::nullopt;
  std::vector<FileEntry> out;
  ABManager& manager = ABManager::Singleton();
  for (const engine::JsonNode& r : fileArr.children()) {
    if (!r.isObject()) continue;
    auto [folder, name] = FileEntry::splitRes(textOf(r.find("res")));
    if (folder.empty() || folder != language) continue;
    FileEntry e = FileEntry::fromRecord(r, folder, name, false);
    manager.SetServerVersion(name, language, e.version, "");
    out.push_back(std::move(e));
  }
  return out;
}

}  // namespace harbor
