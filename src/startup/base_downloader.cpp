#include "startup/base_downloader.h"

#include <chrono>
#include <ctime>
#include <exception>
#include <limits>

#include "core/debuger.h"
#include "core/game_event_dispatcher.h"
#include "platform/engine/console_log.h"
#include "startup/channel_manager.h"
#include "startup/local_config.h"
#include "startup/startup_tip.h"
#include "startup/text_format.h"

namespace harbor {

BaseDownloader::BaseDownloader(std::string className)
    : m_className(std::move(className)), m_alive(std::make_shared<BaseDownloader*>(this)) {}

std::int64_t BaseDownloader::LocalTicks() {
  constexpr std::int64_t kEpochTicks = 621355968000000000;
  auto since = std::chrono::system_clock::now().time_since_epoch();
  std::time_t t = std::time(nullptr);
  std::tm tm{};
  localtime_r(&t, &tm);
  const std::int64_t offset = static_cast<std::int64_t>(tm.tm_gmtoff) * 10000000;
  return kEpochTicks + offset + std::chrono::duration_cast<std::chrono::nanoseconds>(since).count() / 100;
}

void BaseDownloader::CheckUpdate(Callback callback, bool useCache) {
  engine::ConsoleLog::info("startUp " + m_className);
  urlIdx = 0;
  mCallback = std::move(callback);
  loadCache = useCache;
  Download();
}

void BaseDownloader::ReDownload() {
  urlIdx = 0;
  Download();
}

void BaseDownloader::Download() { Debuger::Log("请重写下载接口", m_className); }

void BaseDownloader::onLoadCmp(const std::string&, bool success, const Bytes* bytes) {
  Loaded = false;
  if ((bytes && success) || AllUrlTried()) {
    Loaded = true;
  } else {
    Download();
  }
}

void BaseDownloader::onLoadUpdate(const std::string&, float progress, std::uint64_t loadedBytes) {
  if (!(progress > 0) || loadedBytes == 0) return;
  // The expected total; a tiny progress must not overflow the 64-bit size.
  const double total = static_cast<double>(loadedBytes) / progress;
  const double cap = static_cast<double>(std::numeric_limits<std::int64_t>::max());
  StartupTip::Singleton().TipProgress(m_className, progress,
                                      total >= cap ? std::numeric_limits<std::int64_t>::max()
                                                   : static_cast<std::int64_t>(total),
                                      false);
}

std::string BaseDownloader::getDownloadUrl() {
  return FormatText(getOrgUrl(), {ChannelManager::Channel(), LocalConfig::Singleton().ConfigTag});
}

std::string BaseDownloader::getOrgUrl() {
  if (urlIdx < 0 || urlIdx >= static_cast<std::int64_t>(urlList.size())) urlIdx = 0;
  if (urlList.empty()) {
    engine::ConsoleLog::info("没有找到下载地址" + m_className);
    return {};
  }
  return urlList[urlIdx++];
}

void BaseDownloader::Reset(std::int32_t version) {
  urlIdx = 0;
  mVersion = version;
  urlList.clear();
}

void BaseDownloader::announce(BaseEventID event) {
  if (mCallback) {
    try {
      mCallback();
    } catch (const std::exception& e) {
      Debuger::Err("Failed to run the callback of ", m_className, ": ", e.what());
    }
  }
  GED::ED().dispatchEvent(event);
}

void BaseDownloader::SetUrlList(const std::vector<std::string>& list) {
  if (!list.empty()) urlList = list;
}

WWWLoader::CompleteCallback BaseDownloader::completeHandler() {
  std::weak_ptr<BaseDownloader*> alive = m_alive;
  return [alive](const std::string& path, bool success, const Bytes* bytes) {
    if (auto self = alive.lock()) (*self)->onLoadCmp(path, success, bytes);
  };
}

WWWLoader::UpdateCallback BaseDownloader::updateHandler() {
  std::weak_ptr<BaseDownloader*> alive = m_alive;
  return [alive](const std::string& path, float progress, std::uint64_t loaded) {
    if (auto self = alive.lock()) (*self)->onLoadUpdate(path, progress, loaded);
  };
}

}  // namespace harbor
