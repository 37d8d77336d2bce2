/*
 * Fetches the notice text through the shared web loader and announces the outcome. Download passes
 * the base class's handlers to the loader, and onLoadCmp stores the bytes as text once the base
 * class has marked the round as loaded.
 */
#include "startup/notice.h"


#include "core/debuger.h"

namespace harbor {
namespace {
// The scripts' logs are read for this line word for word.
constexpr const char* kFailed = "notice 下载失败";
}  // namespace

Notice& Notice::Singleton() {
  static Notice instance;
  return instance;
}

Notice::Notice() : BaseDownloader("Notice") {}

void Notice::reset() {
  Notice& n = Singleton();
  n.Reset(0);
  n.Loaded = false;
  n.mCallback = nullptr;
  n.loadCache = false;
  n.Content.clear();
}

void Notice::Download() {
  WWWLoader::Singleton().Download(getDownloadUrl(), completeHandler(), updateHandler(), std::to_string(mVersion),
                                  loadCache);
}

void Notice::onLoadCmp(const std::string& path, bool success, const Bytes* bytes) {
  BaseDownloader::onLoadCmp(path, success, bytes);
  if (!Loaded) return;
  if (bytes && success)
    Content.assign(bytes->begin(), bytes->end());
  else
    Debuger::Err(kFailed);
  // Sent after a failure too, so listeners may find the previous Content.
  announce(BaseEventID::NoticeLoaded);
}

}  // namespace harbor
