#pragma once
// The resource cache: the one entry through which scripts and scene components get bundles,
// their assets and copies of their scene objects. Counts references per bundle, parks copies of
// scene objects per name for reuse, and unloads what nothing references (res_manager_gc.cpp).
// Main thread only. Every callback it makes may re-enter it: it walks copies of its tables and
// looks names up again after each callback.

#include <cstdint>
#include <functional>
#include <iterator>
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

// The loaded bundles by name. Walks go in slot order: entries in the order they were added,
// except that a new entry takes the slot the latest removal freed (the table order the
// unloading walks follow). Slots are contiguous, so a walk is one pass over an array.
class AssetTable {
 public:
  using Entry = std::pair<std::string, std::shared_ptr<GameAsset>>;

  GameAsset* find(const std::string& name) const {
    auto it = m_index.find(name);
    return it == m_index.end() ? nullptr : m_slots[it->second].entry.second.get();
  }
  std::shared_ptr<GameAsset> get(const std::string& name) const {
    auto it = m_index.find(name);
    return it == m_index.end() ? nullptr : m_slots[it->second].entry.second;
  }
  bool contains(const std::string& name) const { return m_index.count(name) != 0; }
  void insert(const std::string& name, std::shared_ptr<GameAsset> asset);
  // Removes the entry only while it still holds `asset` (a cascade may have replaced it).
  bool erase(const std::string& name, const GameAsset* asset);
  size_t size() const { return m_index.size(); }
  void clear();

  class const_iterator {
   public:
    using iterator_category = std::forward_iterator_tag;
    using value_type = Entry;
    using difference_type = std::ptrdiff_t;
    using pointer = const Entry*;
    using reference = const Entry&;
    const_iterator(const AssetTable* table, size_t slot) : m_table(table), m_slot(slot) { skip(); }
    const Entry& operator*() const { return m_table->m_slots[m_slot].entry; }
    const Entry* operator->() const { return &**this; }
    const_iterator& operator++() {
      ++m_slot;
      skip();
      return *this;
    }
    bool operator==(const const_iterator& o) const { return m_slot == o.m_slot; }

   private:
    void skip() {
      while (m_slot < m_table->m_slots.size() && !m_table->m_slots[m_slot].used) ++m_slot;
    }
    const AssetTable* m_table;
    size_t m_slot;
  };
  const_iterator begin() const { return {this, 0}; }
  const_iterator end() const { return {this, m_slots.size()}; }
  // The entries as they stand, for walks whose steps may change the table.
  std::vector<Entry> snapshot() const { return {begin(), end()}; }

 private:
  struct Slot {
    Entry entry;
    bool used = false;
    int nextFree = -1;
  };
  std::vector<Slot> m_slots;
  std::unordered_map<std::string, size_t> m_index;
  int m_freeList = -1;
};

class ResManager {
 public:
  static ResManager& Singleton();

  // Loads a bundle by name for ResManager's tasks; ABManager::LoadAB unless a test sets its own.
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

  // --- tables ---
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

  // Called with each bundle as it arrives.
  void _OnABLoaded(const std::string& resName, const std::shared_ptr<engine::Bundle>& ab);
  void _SimpleGCPolicy();
  bool _CanGC(const std::string& resName, const GameAsset& asset) const;

  // For ABLoadingTask: true when loading dep for res would wait on res itself (a self-dependency
  // or a cycle through bundles still loading); logs the cycle.
  bool closesDependencyCycle(const std::string& res, const std::string& dep) const;
  void loadBundle(const std::string& resName, const BundleCallback& callback, ResPriority priority);

  void SetBundleSourceForTests(BundleSource source) { m_bundleSource = std::move(source); }
  // Back to a fresh cache (tests): tables, pools, settings and the bundle source.
  static void ResetForTests();

 private:
  // Makes the cache's scene components buildable from templates.
  ResManager();
  engine::Ref<engine::SceneObject> copyOf(const std::shared_ptr<engine::Asset>& asset) const;
  void dropPool(const std::string& resName);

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
