#pragma once
// ABDownLoader: downloads single bundles from the update server into the downloaded-bundle
// folder while the game runs. Requests for one key merge, important ones jump the queue, up to
// MaxCoroutineNum runners download one bundle each, and files are written on a worker thread
// under wirteLock; results come back to the main thread. Everything but the file writes runs on
// the main thread.
//
// A key is the bundle name, or folder + "/" + name for a language variant; it is checked as a
// safe store name before it reaches a path. When ExpectedMD5 gives a digest for a key, the
// downloaded bytes must match it before they are written. A body that is a bundle (or the start
// of one) must hold the whole bundle its header announces, and a key that names a bundle may not
// arrive empty.
//
// No download waits for ever: each carries the web request's limits (a connect time-out and a
// low-speed floor, WebRequest::defaults()) and a body cap of MaxBundleBytes, or the
// Content-Length when the server gives one. A runner is counted out however it ends; when the
// scheduler ends one mid-download, that key fails (at the next frame) and is dropped, so a later
// Load of it starts afresh. A download waits only on the write it scheduled itself.

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "core/thread_handler.h"
#include "platform/engine/bundle.h"
#include "platform/engine/routine.h"

namespace harbor {

class ABDownLoader {
  friend struct ABDownLoaderTestAccess;

 public:
  using Bytes = std::vector<std::uint8_t>;
  using SuccessCallback = std::function<void(const std::string& resName, const std::string& folder)>;
  // bundle: what could still be made of the download (the bytes loaded from memory after a
  // failed write), usually null.
  using FailedCallback = std::function<void(const std::string& resName, const std::string& folder,
                                            std::shared_ptr<engine::Bundle> bundle)>;
  using WriteCompleteCallback = std::function<void(const std::string& key)>;
  using TipCallback = std::function<void(const std::string& seg, std::function<void()> yes, std::function<void()> no)>;

  static ABDownLoader& Singleton();
  // The download key of a bundle: its name, or folder + "/" + name for a language variant.
  // Version records, write results and OnWriteComplete all use this one form.
  static std::string KeyOf(const std::string& resName, const std::string& folder) {
    return folder.empty() ? resName : folder + "/" + resName;
  }
  ABDownLoader();
  virtual ~ABDownLoader();
  ABDownLoader(const ABDownLoader&) = delete;
  ABDownLoader& operator=(const ABDownLoader&) = delete;

  void Load(const std::string& resName, const std::string& folder, SuccessCallback onSuccess, FailedCallback onFailed,
            int version, bool important);
  void SetDownLoadServers(std::vector<std::string> list) { serverUrlList = std::move(list); }
  // The server base of every download: the first server of the list.
  virtual std::string getDownloadUrl();

  // Nothing queued, downloading or waiting to be written.
  bool IsFree() const { return toLoadList.empty() && writingMap.empty() && loadingMap.empty(); }
  bool downloadEnable() const { return m_downloadEnable; }
  void SetDownloadEnable(bool value);
  void ClearAll();

  // Called with the key after every successful write; the bundle manager installs its own.
  WriteCompleteCallback OnWriteComplete;
  static inline int MaxCoroutineNum = 5;
  // Largest bundle body accepted; a larger one (or a larger Content-Length) fails at once.
  std::size_t MaxBundleBytes = std::size_t{128} << 20;
  bool WriteFileInBackThread = true;

  // Digest the downloaded bytes of a key must have (upper- or lower-case hexadecimal); empty
  // for none. The bundle manager answers from its server records.
  std::function<std::string(const std::string& key)> ExpectedMD5;
  // The start-up views' write-error dialog (StartupTip.TipWriteFileError); installed by them.
  static inline TipCallback TipWriteFileError;

  int nowCoroutineNum() const { return m_nowCoroutineNum; }

 private:
  struct LoadInfo {
    std::string folder;
    std::string resName;
    int version = 0;
  };
  struct LoaderCb {
    std::vector<SuccessCallback> successCb;
    std::vector<FailedCallback> failedCb;
  };
  struct WirteInfo {
    bool result = false;
    bool deal = false;
    std::uint64_t ticket = 0;  // the write this result belongs to
  };
  struct SaveInfo {
    std::shared_ptr<const Bytes> data;
    std::string res;
    std::string folder;
    std::string key;
    std::uint64_t ticket = 0;
  };

  static std::unique_ptr<ABDownLoader>& instance();

  engine::Routine downloadResourceLimited();
  engine::Routine downloadResource(std::string folder, std::string resName, int version);
  // Schedules the write and returns its ticket; the result in wroteMap carries it.
  std::uint64_t writeToDisk(const std::string& key, const std::string& folder, std::shared_ptr<const Bytes> bytes);
  void save(const SaveInfo& info);
  void failAll(const std::string& key, const std::string& resName, const std::string& folder,
               std::shared_ptr<engine::Bundle> bundle);

  std::vector<std::string> serverUrlList;
  bool m_downloadEnable = false;
  int m_nowCoroutineNum = 0;
  std::uint64_t m_lastTicket = 0;
  std::deque<LoadInfo> toLoadList;
  std::map<std::string, LoaderCb> loadingMap;
  std::map<std::string, std::shared_ptr<const Bytes>> writingMap;

  std::mutex wirteLock;  // guards wroteMap and every file write
  std::map<std::string, WirteInfo> wroteMap;
  std::shared_ptr<ABDownLoader*> m_alive;
  // Last member: destroyed first, so leftover save jobs run while the rest still exists.
  ThreadHandler thHandler{10};
};

}  // namespace harbor
