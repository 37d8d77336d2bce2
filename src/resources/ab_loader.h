#pragma once
// Bundles stored as plain files (forced-update folder, downloaded folder, package), at
// PathUtil::GetABPath. Main thread only.

#include <string>

#include "resources/bundle_loader_queue.h"

namespace harbor {

class ABLoader : public BundleLoaderQueue {
 public:
  static ABLoader& Singleton();

  BundlePtr LoadAssetBundle(const std::string& resName);
  BundlePtr LoadAssetBundle(const std::string& resName, const BundleCallback& onCmp);
  void LoadAssetBundleAsync(const std::string& resName, BundleCallbacks onCmp, ResPriority priority);

 protected:
  friend struct ABLoaderTestAccess;
  // Back to a fresh instance: every table, setting and cached file forgotten.
  void resetState();
  std::string queueKey(const std::string& name) override { return name; }
  std::shared_ptr<engine::BundleRequest> startQueuedLoad(const std::string& name, const std::string& key) override;
  std::string missingCallbackError(const std::string& name, const std::string& key) override;

 private:
  ABLoader() = default;
};

}  // namespace harbor
