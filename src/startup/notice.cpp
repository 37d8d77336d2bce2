#include "startup/notice.h"

#include <exception>

#include "core/base_event_id.h"
#include "core/debuger.h"
#include "core/game_event_dispatcher.h"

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
  if (mCallback) {
    try {
      mCallback();
    } catch (const std::exception& e) {
      Debuger::Err("Failed to run the notice's callback: ", e.what());
    }
  }
  GED::ED().dispatchEvent(BaseEventID::NoticeLoaded);
}

}  // namespace harbor
