#pragma once
// Single assets out of an already loaded bundle, queued like the bundle loaders (at most 13
// runners, Sync served at once). The asset is not passed to the callback: the caller takes it
// from the bundle afterwards. Main thread only.
// FakeDtr is the pool's name for the reset of a reused record (see core/i_class_cache.h).

#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/engine/bundle.h"
#include "platform/engine/routine.h"
#include "resources/res_priority.h"

namespace harbor {

using AssetCallback = std::function<void(const std::string& depName, std::optional<engine::AssetType> type)>;

class AssetLoader {
 public:
  static constexpr int maxCoroutineNum = 13;

  // A queued request; pooled, reset when it goes back to the pool.
  struct AssetInfo {
    std::string depName;
    std::shared_ptr<engine::Bundle> ab;
    std::optional<engine::AssetType> type;
    ResPriority priority = ResPriority::Async;
    AssetCallback callBack;
    void FakeDtr() {
      callBack = nullptr;
      ab.reset();
      type.reset();
      depName.clear();
    }
  };

  static AssetLoader& Singleton();

  void LoadAssetAsync(const std::shared_ptr<engine::Bundle>& ab, const std::string& depName,
                      std::optional<engine::AssetType> type, AssetCallback onCmp, ResPriority priority);
  void LoadAsset(const std::shared_ptr<engine::Bundle>& ab, const std::string& depName,
                 std::optional<engine::AssetType> type, const AssetCallback& onCmp);

  int nowCoroutineNum() const { return m_nowCoroutineNum; }
  size_t queuedCount() const { return toLoadList.size(); }
 private:
  friend struct AssetLoaderTestAccess;
  // Back to a fresh instance: every table, setting and cached file forgotten.
  void resetState();
  AssetLoader() = default;
  engine::Routine runner();
  std::unique_ptr<AssetInfo> newInfo();
  void deleteInfo(std::unique_ptr<AssetInfo> info);

  std::deque<std::unique_ptr<AssetInfo>> toLoadList;
  std::vector<std::unique_ptr<AssetInfo>> m_pool;
  int m_nowCoroutineNum = 0;
};

}  // namespace harbor
