#pragma once
// WWWLoader: the shared queue through which the host fetches configuration texts and files.
// Requests for one path merge, at most MaxCorNum runners fetch at once, a request that makes no
// progress for TimeOut seconds fails, and small responses can be kept in the "/98/" cache keyed
// by file name and version. Main thread only.
//
// Underneath the TimeOut rule every fetch carries the web request's limits (a connect time-out
// and a low-speed floor, WebRequest::defaults()) and a body cap of MaxBodyBytes, so no request
// waits for ever and none holds more than that in memory. A runner is counted out however it
// ends; when the scheduler ends one mid-fetch, that request fails (at the next frame) and is
// dropped, so a later Download of its path starts afresh.

#include <cstdint>
#include <deque>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "core/i_class_cache.h"
#include "platform/engine/routine.h"

namespace harbor {

class WWWLoader {
 public:
  using Bytes = std::vector<std::uint8_t>;
  // (path, success, bytes): bytes is null on failure; merged callbacks see the same bytes.
  using CompleteCallback = std::function<void(const std::string& path, bool success, const Bytes* bytes)>;
  // (path, progress 0..1, always 0).
  using UpdateCallback = std::function<void(const std::string& path, float progress, std::uint64_t)>;
  // The bytes on success, null on failure.
  using BytesCallback = std::function<void(const Bytes* bytes)>;

  static WWWLoader& Singleton();

  // A loader whose cache lies in cacheFolder ("<persistent data folder>/98/" for the singleton).
  explicit WWWLoader(std::filesystem::path cacheFolder);
  ~WWWLoader();
  WWWLoader(const WWWLoader&) = delete;
  WWWLoader& operator=(const WWWLoader&) = delete;

  // Queues a GET of path (+ "?" + version when version is not empty). A path already queued or
  // in flight merges into that request; a non-zero priority queues at the front.
  void Download(const std::string& path, CompleteCallback callback, UpdateCallback onUpdate = nullptr,
                const std::string& version = "", bool fromCache = false, int priority = 0);
  // A fetch that bypasses every cache (a fresh millisecond version).
  void DownLoad(const std::string& path, BytesCallback callback);

  bool UseCache() const { return m_usecache; }
  void UseCache(bool value);
  void ClearCache();
  void clearCaheToMaxDiskSize() { ClearCache(); }

  std::int64_t MaxCacheFileSize = 1048576;
  std::int64_t MaxCacheDiskSize = 10485760;
  int MaxCorNum = 20;
  float TimeOut = 5.0f;
  // Largest response body accepted (configuration texts and files); a larger one fails at once.
  std::size_t MaxBodyBytes = std::size_t{64} << 20;

  // Introspection for the host and tests.
  int nowCorNum() const { return m_nowCorNum; }
  std::size_t pendingCount() const { return m_loadingMap.size(); }
  const std::filesystem::path& cachePath() const { return m_cachePath; }
  static constexpr const char* listName = "98.98";
  const std::map<std::string, std::string>& cacheVersionMap() const { return m_cacheVersionMap; }

 private:
  // One request; pooled through ClassCacheManager.
  struct loadInfo : IClassCache {
    std::vector<CompleteCallback> cmpCb;
    std::vector<UpdateCallback> updateCb;
    std::string version;
    bool useCache = false;
    bool doCache() const override { return true; }
    void FakeDtr() override {
      cmpCb.clear();
      updateCb.clear();
    }
  };

  engine::Routine loadQueue();
  engine::Routine loadwww(std::string path);
  void storeCache(const std::string& file, const Bytes& bytes, const std::string& version);
  void saveCacheList();
  void initCache();
  void callComplete(const std::string& path, loadInfo& info, bool success, const Bytes* bytes);
  void callUpdate(const std::string& path, loadInfo& info, float progress);

  bool m_usecache = false;
  std::filesystem::path m_cachePath;
  std::map<std::string, std::string> m_cacheVersionMap;
  // Names of m_cacheVersionMap in the order they were first added: the index lists them so.
  std::vector<std::string> m_cacheOrder;
  int m_nowCorNum = 0;
  std::unordered_map<std::string, std::shared_ptr<loadInfo>> m_loadingMap;
  std::deque<std::string> m_loadingList;
  // Runners hold this weakly so that a destroyed loader is never touched again.
  std::shared_ptr<WWWLoader*> m_alive;
};

}  // namespace harbor
