#pragma once
// The resource cache: the one entry through which scripts and scene components get bundles,
// their assets and copies of their scene objects. Counts references per bundle, parks copies of
// scene objects per name for reuse, and unloads what nothing references (res_manager_gc.cpp).
// Main thread only. Every callback it makes may re-enter it: it walks copies of its tables and
// looks names up again after each callback.
// GetDependences, the table names and the underscore methods keep the spellings the scripts and
// the cache's other units know them by.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "platform/engine/bundle.h"
#include "platform/engine/ref.h"
#include "platform/engine/scene_object.h"
#include "resources/ab_loading_task.h"
#include "resources/asset_table.h"
#include "resources/bundle_callbacks.h"
#include "resources/game_asset.h"
#include "resources/res_priority.h"

namespace harbor {

// What GetLoadedObj hands out: a fresh copy of a scene-object template, or another asset, or
// nothing.
struct LoadedObj {
  engine::Ref<engine::SceneObject> go;
  std::shared_ptr<engine::Asset> asset;
  explicit operator bool() const { return static_cast<bool>(go) || static_cast<bool>(asset); }
};

class ResManager {
 public:
  static ResManager& Singleton();

  // Loads a bundle by name for ResManager's tasks; ABManager::LoadAB unless a test sets its own
  // (ResManagerTestAccess).
  using BundleSource = std::function<void(const std::string& resName, BundleCallback callback, ResPriority priority)>;

  // --- requests ---
  void Request(const std::string& resName, ResCallback func, ResPriority priority = ResPriority::Async,
               bool isLogicReq = true);
  void Request(const std::string& resName, ResCallback func, int priority, bool isLogicReq = true);
  bool IsResLoaded(const std::string& resName) const;
  void AddRef(const std::string& resName);
  void ReturnObj(const std::string& resName);
  void UnitePriority(bool unite, int priority);
  void UnitePriority(bool unite, ResPriority priority) { UnitePriority(unite, static_cast<int>(priority)); }
  std::vector<std::string> GetDependences(const std::string& resName) const;
  void SetGCPolicy(std::function<void()> policyFunc) { gcPolicyFunc = std::move(policyFunc); }

  // --- objects ---
  LoadedObj GetLoadedObj(const std::string& resName, const std::string& depName = "",
                         std::optional<engine::AssetType> type = std::nullopt);
  LoadedObj LoadObjSync(const std::string& resName, const std::string& depName = "",
                        std::optional<engine::AssetType> type = std::nullopt);
  // A new copy of the scene-object asset resName placed at world pos with rotation rot, bearing
  // the asset's name; never from the pool. Loaded synchronously when not loaded; once loaded it
  // takes a reference even when it gives null (the caller returns it all the same).
  engine::Ref<engine::SceneObject> LoadObjSync(const std::string& resName, const engine::Vec3& pos,
                                               const engine::Rotation& rot);
  // Typed forms: SceneObject gives the copy, Asset the asset (any type by name).
  template <class T>
  auto GetLoadedObj(const std::string& resName, const std::string& depName = "");
  template <class T>
  auto LoadObjSync(const std::string& resName, const std::string& depName = "");
  void GetLoadedObjSync(const std::string& resName, const std::string& depName,
                        std::optional<engine::AssetType> type, ResAssetCallback callback,
                        int priority = static_cast<int>(ResPriority::Async));
  std::shared_ptr<engine::Asset> LoadEditorAsset(const std::string& path, std::optional<engine::AssetType> type);

  // --- pools of scene-object copies ---
  void RecycleObj(const engine::Ref<engine::SceneObject>& go);
  bool HasCache(const std::string& resName) const;
  void ClearCache(int leftMax);
  void SetMaxCacheNum(int num);

  // --- unloading (res_manager_gc.cpp) ---
  void AddConstRes(const std::string& resName);
  void RemoveConstRes(const std::string& resName);
  void GCObj(const std::string& resName);
  void GCByName(const std::string& name, bool mustEqual, bool gcDep);
  bool StepGC(int gcNum);
  void GC(bool depGC);
  void GCByTime(int gcNum);
  void DebugAllRefNow() const;

  // For ABLoadingTask: true when loading dep for res would wait on res itself (a self-dependency
  // or a cycle through bundles still loading); logs the cycle.
  bool closesDependencyCycle(const std::string& res, const std::string& dep) const;
  void loadBundle(const std::string& resName, const BundleCallback& callback, ResPriority priority);

 private:
  friend struct ResManagerTestAccess;
  // Makes the cache's scene components buildable from templates.
  ResManager();
  // Back to a fresh cache: tables, pools, settings and the bundle source.
  static void resetState();
  engine::Ref<engine::SceneObject> copyOf(const std::shared_ptr<engine::Asset>& asset) const;
  void dropPool(const std::string& resName);

  // Called with each bundle as it arrives.
  void _OnABLoaded(const std::string& resName, const std::shared_ptr<engine::Bundle>& ab);
  void _SimpleGCPolicy();
  bool _CanGC(const std::string& resName, const GameAsset& asset) const;

  AssetTable loadedAssetsMap;
  std::unordered_map<std::string, std::shared_ptr<ABLoadingTask>> loadingTaskMap;
  std::unordered_set<std::string> logicMap;
  std::unordered_set<std::string> constResMap;
  std::function<void()> gcPolicyFunc;
  bool isPriorityUnited = false;
  ResPriority unitePriority = ResPriority::Async;
  std::unordered_map<std::string, std::vector<engine::Ref<engine::SceneObject>>> cachePool;
  int cacheMaxNum = 20;
  int32_t tryGCNum = 0;
  int32_t gcTriggerNum = 20;
  std::vector<float> gcTimeList;

  BundleSource m_bundleSource;
};

template <class T>
auto ResManager::GetLoadedObj(const std::string& resName, const std::string& depName) {
  if constexpr (std::is_same_v<T, engine::SceneObject>) {
    return GetLoadedObj(resName, depName, engine::AssetType::Template).go;
  } else {
    static_assert(std::is_same_v<T, engine::Asset>, "GetLoadedObj<T>: T is SceneObject or Asset");
    return GetLoadedObj(resName, depName, std::nullopt).asset;
  }
}

template <class T>
auto ResManager::LoadObjSync(const std::string& resName, const std::string& depName) {
  if constexpr (std::is_same_v<T, engine::SceneObject>) {
    return LoadObjSync(resName, depName, engine::AssetType::Template).go;
  } else {
    static_assert(std::is_same_v<T, engine::Asset>, "LoadObjSync<T>: T is SceneObject or Asset");
    return LoadObjSync(resName, depName, std::nullopt).asset;
  }
}

}  // namespace harbor
