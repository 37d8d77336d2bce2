#pragma once
// Test access to the resource store's singletons: each resets to a fresh instance, and the
// resource cache shows its tables and takes a hand-driven bundle source.

#include "resources/ab_loader.h"
#include "resources/abc_manager.h"
#include "resources/asset_loader.h"
#include "resources/bib_manager.h"
#include "resources/force_manager.h"
#include "resources/obb_manager.h"
#include "resources/path_util.h"
#include "resources/res_dep_manager.h"
#include "resources/res_manager.h"
#include "support/ab_manager_test_access.h"

namespace harbor {

struct PathUtilTestAccess {
  static void reset() { PathUtil::resetState(); }
};
struct BibManagerTestAccess {
  static void reset() { BibManager::Singleton().resetState(); }
};
struct AbcManagerTestAccess {
  static void reset() { AbcManager::Singleton().resetState(); }
};
struct ResDepManagerTestAccess {
  static void reset() { ResDepManager::Singleton().resetState(); }
};
struct ForceManagerTestAccess {
  static void reset() { ForceManager::resetState(); }
};
struct ABLoaderTestAccess {
  static void reset() { ABLoader::Singleton().resetState(); }
};
struct AssetLoaderTestAccess {
  static void reset() { AssetLoader::Singleton().resetState(); }
};
struct ObbManagerTestAccess {
  static void reset() { ObbManager::Singleton().resetState(); }
};

// The cache's tables, by reference: ResManagerTestAccess(cache).loadedAssetsMap.
struct ResManagerTestAccess {
  explicit ResManagerTestAccess(ResManager& m)
      : loadedAssetsMap(m.loadedAssetsMap),
        loadingTaskMap(m.loadingTaskMap),
        logicMap(m.logicMap),
        cachePool(m.cachePool),
        isPriorityUnited(m.isPriorityUnited),
        tryGCNum(m.tryGCNum) {}
  AssetTable& loadedAssetsMap;
  std::unordered_map<std::string, std::shared_ptr<ABLoadingTask>>& loadingTaskMap;
  std::unordered_set<std::string>& logicMap;
  std::unordered_map<std::string, std::vector<engine::Ref<engine::SceneObject>>>& cachePool;
  bool& isPriorityUnited;
  int32_t& tryGCNum;

  // Back to a fresh cache: tables, pools, settings and the bundle source.
  static void reset() { ResManager::resetState(); }
  static void setBundleSource(ResManager::BundleSource source) {
    ResManager::Singleton().m_bundleSource = std::move(source);
  }
};

}  // namespace harbor
