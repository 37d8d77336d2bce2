#pragma once
// BaseDownloader: the base of everything start-up fetches from the update or login server. A
// list of alternative address templates is tried in turn (one round tries each once), a version
// serves as cache key, and the subclass calls mCallback when its result is ready. Every fetch
// goes through WWWLoader. Main thread only.
//
// The virtual operations keep this slot order; subclasses and script adapters rely on it.
// Member names are the scripts' API and are kept as they are spelled.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/base_event_id.h"
#include "resources/www_loader.h"

namespace harbor {

class BaseDownloader {
 public:
  using Callback = std::function<void()>;
  using Bytes = WWWLoader::Bytes;

  virtual ~BaseDownloader() = default;
  BaseDownloader(const BaseDownloader&) = delete;
  BaseDownloader& operator=(const BaseDownloader&) = delete;

  // Starts a round from the first address, keeping callback and useCache (loadCache).
  virtual void CheckUpdate(Callback callback, bool useCache);
  // Starts a round from the first address again.
  virtual void ReDownload();
  // Fetches the next address; the base only logs that a subclass must do it.
  virtual void Download();
  // A fetch ended: Loaded when it brought bytes or every address has been tried, else the next
  // address is fetched. Subclasses call this first and go on only when Loaded.
  virtual void onLoadCmp(const std::string& path, bool success, const Bytes* bytes);
  // A progress line on the loading view when there is progress to show.
  virtual void onLoadUpdate(const std::string& path, float progress, std::uint64_t loadedBytes);
  // getOrgUrl() formatted with {0} the channel id and {1} the configuration tag.
  virtual std::string getDownloadUrl();
  // The address at urlIdx (wrapping to 0 past the end), then urlIdx moves on; "" when empty.
  virtual std::string getOrgUrl();
  // A new round for `version`: urlIdx 0 and no addresses.
  virtual void Reset(std::int32_t version);

  bool AllUrlTried() const { return urlIdx >= static_cast<std::int64_t>(urlList.size()); }
  // Replaces the addresses by a copy of `list`; an empty list keeps the old ones.
  void SetUrlList(const std::vector<std::string>& list);

  // The name lines and dialogs report ("VersionConfig", ...).
  const std::string& className() const { return m_className; }

  std::int32_t urlIdx = 0;
  std::vector<std::string> urlList;
  bool Loaded = false;
  Callback mCallback;
  std::int32_t mVersion = 0;
  bool loadCache = false;

 protected:
  explicit BaseDownloader(std::string className);

  // The local clock in 100 ns ticks from the year 1: a version no cache has seen.
  static std::int64_t LocalTicks();

  // The end of a round of the login-screen documents: runs mCallback (a throwing callback is
  // logged, never thrown into the loader) and announces the result on GED::ED() as `event`.
  void announce(BaseEventID event);

  // Loader callbacks bound to this downloader; they do nothing once it is destroyed.
  WWWLoader::CompleteCallback completeHandler();
  WWWLoader::UpdateCallback updateHandler();

 private:
  std::string m_className;
  std::shared_ptr<BaseDownloader*> m_alive;
};

}  // namespace harbor
