#include "resources/asset_loader.h"

#include "resources/bundle_callbacks.h"
#include "resources/bundle_loader_queue.h"
#include "resources/loader_scheduler.h"

namespace harbor {

namespace {
constexpr size_t kMaxPooled = 50;
}

AssetLoader& AssetLoader::Singleton() {
  static AssetLoader instance;
  return instance;
}

std::unique_ptr<AssetLoader::AssetInfo> AssetLoader::newInfo() {
  if (m_pool.empty()) return std::make_unique<AssetInfo>();
  auto info = std::move(m_pool.back());
  m_pool.pop_back();
  return info;
}

void AssetLoader::deleteInfo(std::unique_ptr<AssetInfo> info) {
  info->FakeDtr();
  if (m_pool.size() < kMaxPooled) m_pool.push_back(std::move(info));
}

void AssetLoader::LoadAsset(const std::shared_ptr<engine::Bundle>& ab, const std::string& depName,
                            std::optional<engine::AssetType> type, const AssetCallback& onCmp) {
  if (!onCmp) return;
  if (ab) ab->LoadAsset(depName, type);
  CallGuarded([&] { onCmp(depName, type); });
}

void AssetLoader::LoadAssetAsync(const std::shared_ptr<engine::Bundle>& ab, const std::string& depName,
                                 std::optional<engine::AssetType> type, AssetCallback onCmp, ResPriority priority) {
  if (priority == ResPriority::Sync) {
    LoadAsset(ab, depName, type, onCmp);
    return;
  }
  auto info = newInfo();
  info->ab = ab;
  info->depName = depName;
  info->type = type;
  info->priority = priority;
  info->callBack = std::move(onCmp);
  toLoadList.push_back(std::move(info));
  // A new runner only while fewer than the limit run and fewer run than requests wait. A runner
  // takes its first request inside its start (the scheduler steps it at once), so under a burst
  // about every second request starts one: 14 requests give 7 runners and 7 waiting.
  if (m_nowCoroutineNum < maxCoroutineNum && m_nowCoroutineNum < static_cast<int>(toLoadList.size()) &&
      !StartLoaderRunner(std::make_shared<engine::Routine>(runner())) && m_nowCoroutineNum == 0) {
    // Nothing will ever run the queue: serve the request at once rather than never.
    std::unique_ptr<AssetInfo> last = std::move(toLoadList.back());
    toLoadList.pop_back();
    LoadAsset(last->ab, last->depName, last->type, last->callBack);
    deleteInfo(std::move(last));
  }
}

engine::Routine AssetLoader::runner() {
  RunnerCount counted(m_nowCoroutineNum);
  while (!toLoadList.empty()) {
    std::unique_ptr<AssetInfo> info = std::move(toLoadList.front());
    toLoadList.pop_front();
    if (!info->callBack) {
      deleteInfo(std::move(info));
      continue;
    }
    if (info->ab) {
      std::shared_ptr<engine::AssetRequest> op;
      if (!info->type) op = info->ab->LoadAssetAsync(info->depName);
      else if (*info->type == engine::AssetType::Sprite) op = info->ab->LoadAllAssetsAsync();
      else op = info->ab->LoadAssetAsync(info->depName, info->type);
      op->priority = static_cast<int>(info->priority);
      co_yield engine::wait::async(op);
    }
    CallGuarded([&] { info->callBack(info->depName, info->type); });
    deleteInfo(std::move(info));
  }
}

void AssetLoader::resetState() {
  toLoadList.clear();
  m_pool.clear();
}

}  // namespace harbor
