/*
 * Loads bundles from the path PathUtil gives for a name, either directly, with the result also
 * handed to a callback, or through request(), for which the remaining methods supply the queued
 * load, an error text and the clearing of state.
 */
#include "resources/ab_loader.h"

#include "resources/path_util.h"

namespace harbor {

ABLoader& ABLoader::Singleton() {
  static ABLoader instance;
  return instance;
}

BundlePtr ABLoader::LoadAssetBundle(const std::string& resName) {
  return engine::Bundle::LoadFromFile(PathUtil::GetABPath(resName, false));
}

// The callback runs before this returns and gets the same bundle.
BundlePtr ABLoader::LoadAssetBundle(const std::string& resName, const BundleCallback& onCmp) {
  BundlePtr bundle = LoadAssetBundle(resName);
  if (onCmp) CallGuarded([&] { onCmp(resName, bundle); });
  return bundle;
}

void ABLoader::LoadAssetBundleAsync(const std::string& resName, BundleCallbacks onCmp, ResPriority priority) {
  // The name serves as both leading arguments; Sync priority sets the flag.
  request(resName, resName, std::move(onCmp), priority, priority == ResPriority::Sync,
          [&] { return LoadAssetBundle(resName); });
}

std::shared_ptr<engine::BundleRequest> ABLoader::startQueuedLoad(const std::string& name, const std::string&) {
  return engine::Bundle::LoadFromFileAsync(PathUtil::GetABPath(name, false));
}

std::string ABLoader::missingCallbackError(const std::string& name, const std::string&) {
  return "加载ab文件，怎么可能没有回调：" + name;
}

// Clears queue and maps together, so none keeps entries the others lost.
void ABLoader::resetState() {
  toLoadList.clear();
  loadingMap.clear();
  loadingPriMap.clear();
}

}  // namespace harbor
