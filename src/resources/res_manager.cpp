#include "resources/res_manager.h"

#include <algorithm>
#include <utility>

#include "core/debuger.h"
#include "platform/engine/instantiate.h"
#include "platform/engine/object.h"
#include "platform/engine/transform.h"
#include "resources/ab_manager.h"
#include "resources/go_loader.h"
#include "resources/res_dep_manager.h"

namespace harbor {
namespace {

std::unique_ptr<ResManager>& instanceSlot() {
  static std::unique_ptr<ResManager> instance;
  return instance;
}

bool priorityLegal(ResPriority priority) {
  int p = static_cast<int>(priority);
  return p >= static_cast<int>(ResPriority::Slow) && p <= static_cast<int>(ResPriority::Sync);
}

constexpr const char* kIllegalPriority = "资源加载优先级不合法";

}  // namespace

ResManager::ResManager() { GoLoader::RegisterComponentType(); }

ResManager& ResManager::Singleton() {
  auto& slot = instanceSlot();
  if (!slot) slot.reset(new ResManager());
  return *slot;
}

void ResManager::resetState() { instanceSlot().reset(); }

// --- requests ---------------------------------------------------------------------------------

void ResManager::Request(const std::string& resName, ResCallback func, int priority, bool isLogicReq) {
  Request(resName, std::move(func), static_cast<ResPriority>(priority), isLogicReq);
}

void ResManager::Request(const std::string& resNameArg, ResCallback func, ResPriority priority, bool isLogicReq) {
  // A copy: the caller's string may belong to a record that a callback below clears.
  const std::string resName = resNameArg;
  if (resName.empty()) {
    Debuger::Err("ResManager.Request 资源名字为空");
    if (func) func(resName);  // unguarded: the caller sees its own failure at once
    return;
  }
  if (loadedAssetsMap.contains(resName)) {
    if (func) CallGuarded([&] { func(resName); });
    return;
  }
  if (!priorityLegal(priority)) {
    Debuger::Wrn(kIllegalPriority);
    priority = ResPriority::Async;
  }
  if (isLogicReq) logicMap.insert(resName);
  if (isPriorityUnited) priority = unitePriority;
  if (auto it = loadingTaskMap.find(resName); it != loadingTaskMap.end()) {
    std::shared_ptr<ABLoadingTask> task = it->second;  // the upgrade may finish it
    task->AddCallback(priority, std::move(func));
    return;
  }
  CallGuarded([&] {
    if (gcPolicyFunc) {
      auto policy = gcPolicyFunc;  // the policy may replace itself
      policy();
    } else {
      _SimpleGCPolicy();
    }
  });
  // The policy's callbacks may have loaded or started the name meanwhile.
  if (loadedAssetsMap.contains(resName)) {
    if (func) CallGuarded([&] { func(resName); });
    return;
  }
  if (auto it = loadingTaskMap.find(resName); it != loadingTaskMap.end()) {
    std::shared_ptr<ABLoadingTask> task = it->second;
    task->AddCallback(priority, std::move(func));
    return;
  }
  // Stored before Init, since a Sync request completes inside it; held here so the task outlives
  // its own completion.
  auto task = std::make_shared<ABLoadingTask>();
  loadingTaskMap[resName] = task;
  task->Init(
      resName, [](const std::string& name, BundlePtr ab) { ResManager::Singleton()._OnABLoaded(name, ab); },
      std::move(func), GetDependences(resName), priority);
}

bool ResManager::IsResLoaded(const std::string& resName) const {
  return !resName.empty() && loadedAssetsMap.contains(resName);
}

void ResManager::AddRef(const std::string& resName) {
  if (GameAsset* asset = loadedAssetsMap.find(resName)) {
    asset->AddRef();
    return;
  }
  Debuger::Err("找不到资源，无法添加引用 > " + resName);
}

void ResManager::ReturnObj(const std::string& resName) {
  if (resName.empty()) {
    Debuger::Err("ResManager.ReturnObj 资源名字为空");
    return;
  }
  if (GameAsset* asset = loadedAssetsMap.find(resName)) {
    asset->RemoveRef();
    return;
  }
  Debuger::Wrn("退还资源不在资源列表里：" + resName);
}

void ResManager::UnitePriority(bool unite, int priority) {
  if (!priorityLegal(static_cast<ResPriority>(priority))) {
    Debuger::Wrn(kIllegalPriority);
    return;
  }
  isPriorityUnited = unite;
  unitePriority = static_cast<ResPriority>(priority);
}

std::vector<std::string> ResManager::GetDependences(const std::string& resName) const {
  // A copy: the table may be reloaded while the task runs.
  const std::vector<std::string>* deps = ResDepManager::Singleton().GetDependence(resName, false);
  return deps ? *deps : std::vector<std::string>{};
}

void ResManager::_OnABLoaded(const std::string& resNameArg, const std::shared_ptr<engine::Bundle>& ab) {
  const std::string resName = resNameArg;  // may be the task's own name, cleared below
  if (loadedAssetsMap.contains(resName)) {
    Debuger::Log("==========资源加载重复了？？？？:" + resName + ",ab.name=" + (ab ? ab->name() : std::string()));
    return;
  }
  std::shared_ptr<ABLoadingTask> task;
  if (auto it = loadingTaskMap.find(resName); it != loadingTaskMap.end()) task = it->second;
  auto asset = std::make_shared<GameAsset>();
  // The record lists the dependencies its task took references on (repeats and cycles left
  // out). An arrival with no task is a late second load of a name whose task finished and which
  // was unloaded since: nothing holds its dependencies for it, so its unload must give none back.
  asset->Init(resName, ab, task ? task->dependences : std::vector<std::string>{});
  loadedAssetsMap.insert(resName, std::move(asset));
  if (!task) return;
  std::vector<ResCallback> callbacks = task->GetOutCallBack();
  loadingTaskMap.erase(resName);
  // Late arrivals for this task (a second round of its dependencies) now fall on nothing.
  task->FakeDtr();
  for (const auto& cb : callbacks) {
    if (cb) CallGuarded([&] { cb(resName); });
  }
}

bool ResManager::closesDependencyCycle(const std::string& res, const std::string& dep) const {
  if (dep == res) {
    Debuger::Err("Failed to load dependency '" + dep + "' of '" + res + "': the bundle depends on itself.");
    return true;
  }
  if (!loadingTaskMap.count(dep)) return false;  // loaded or new: it cannot wait on res
  // Walk the bundles still loading from dep along the dependencies they still wait for.
  std::vector<std::string> stack{dep};
  std::unordered_set<std::string> visited{dep};
  while (!stack.empty()) {
    std::string name = std::move(stack.back());
    stack.pop_back();
    auto it = loadingTaskMap.find(name);
    if (it == loadingTaskMap.end()) continue;
    for (const std::string& next : it->second->dependences) {
      if (it->second->loadedDepMap.count(next)) continue;
      if (next == res) {
        Debuger::Err("Failed to load dependency '" + dep + "' of '" + res +
                     "': it leads back to the bundle through '" + name + "'; loading without it.");
        return true;
      }
      if (visited.insert(next).second) stack.push_back(next);
    }
  }
  return false;
}

void ResManager::loadBundle(const std::string& resName, const BundleCallback& callback, ResPriority priority) {
  if (m_bundleSource) {
    m_bundleSource(resName, callback, priority);
    return;
  }
  ABManager::Singleton().LoadAB(resName, callback, priority);
}

// --- objects ----------------------------------------------------------------------------------

engine::Ref<engine::SceneObject> ResManager::copyOf(const std::shared_ptr<engine::Asset>& asset) const {
  auto* scene = dynamic_cast<const engine::SceneTemplate*>(asset.get());
  if (!scene) return {};
  engine::Ref<engine::SceneObject> go = engine::instantiate(*scene);
  if (go) go->setName(asset->name());
  return go;
}

void ResManager::dropPool(const std::string& resName) {
  auto it = cachePool.find(resName);
  if (it == cachePool.end()) return;
  std::vector<engine::Ref<engine::SceneObject>> dropped = std::move(it->second);
  cachePool.erase(it);
  for (const auto& go : dropped) {
    // Each parked copy held a reference of its own.
    if (GameAsset* asset = loadedAssetsMap.find(resName)) asset->RemoveRef();
    if (go) engine::destroyImmediate(go);
  }
}

LoadedObj ResManager::GetLoadedObj(const std::string& resName, const std::string& depName,
                                   std::optional<engine::AssetType> type) {
  if (resName.empty()) {
    Debuger::Err("ResManager.GetLoadedObj 资源名字为空");
    return {};
  }
  if (auto it = cachePool.find(resName); it != cachePool.end() && !it->second.empty()) {
    engine::Ref<engine::SceneObject> go = it->second.back();
    it->second.pop_back();
    if (go) {
      go->setActive(true);  // the parked copy's reference passes to the caller
      return {go, nullptr};
    }
    // The destroyed copy's reference goes back with the rest of the pool's.
    if (GameAsset* asset = loadedAssetsMap.find(resName)) asset->RemoveRef();
    dropPool(resName);
    Debuger::Err("缓存中的go已经被销毁: " + resName);
  }
  const std::string& name = depName.empty() ? resName : depName;
  std::shared_ptr<GameAsset> asset = loadedAssetsMap.get(resName);
  if (!asset) {
    Debuger::Err("没有你要的资源，请先Request资源:" + resName + "," + name);
    return {};
  }
  // Taken even when the asset turns out missing; callers return it all the same.
  asset->AddRef();
  std::shared_ptr<engine::Asset> obj = asset->GetAsset(name, type);
  if (obj && obj->type() == engine::AssetType::Template) return {copyOf(obj), nullptr};
  return {{}, obj};
}

LoadedObj ResManager::LoadObjSync(const std::string& resName, const std::string& depName,
                                  std::optional<engine::AssetType> type) {
  if (resName.empty()) {
    Debuger::Err("ResManager.LoadObjSync 资源名字为空");
    return {};
  }
  if (loadedAssetsMap.contains(resName)) return GetLoadedObj(resName, depName, type);
  Request(resName, nullptr, ResPriority::Sync, true);
  LoadedObj obj = GetLoadedObj(resName, depName, type);
  if (!obj) Debuger::Wrn("ResManager.LoadObjSync 没有找到资源 >> " + resName);
  return obj;
}

engine::Ref<engine::SceneObject> ResManager::LoadObjSync(const std::string& resName, const engine::Vec3& pos,
                                                         const engine::Rotation& rot) {
  if (resName.empty()) {
    Debuger::Err("ResManager.LoadObjSync 资源名字为空");
    return {};
  }
  if (!loadedAssetsMap.contains(resName)) Request(resName, nullptr, ResPriority::Sync, true);
  std::shared_ptr<GameAsset> asset = loadedAssetsMap.get(resName);
  if (!asset) return {};
  asset->AddRef();
  std::shared_ptr<engine::Asset> obj = asset->GetAsset(resName, std::nullopt);
  if (!obj) return {};
  engine::Ref<engine::SceneObject> go = copyOf(obj);
  if (!go) {
    Debuger::Err("Failed to load '" + resName + "' as a scene object: it is not one.");
    return {};
  }
  go->transform().setPosition(pos);
  go->transform().setRotation(rot);
  return go;
}

void ResManager::GetLoadedObjSync(const std::string& resName, const std::string& depName,
                                  std::optional<engine::AssetType> type, ResAssetCallback callback, int priority) {
  if (resName.empty()) {
    Debuger::Err("ResManager.GetLoadedObjSync 资源名字为空");
    if (callback) CallGuarded([&] { callback(resName, depName, type); });
    return;
  }
  std::shared_ptr<GameAsset> asset = loadedAssetsMap.get(resName);
  // Not loaded: callers rely on hearing nothing.
  if (!asset) return;
  auto prio = static_cast<ResPriority>(priority);
  if (!priorityLegal(prio)) {
    Debuger::Wrn(kIllegalPriority);
    prio = ResPriority::Async;
  }
  asset->LoadAsset(depName.empty() ? resName : depName, type, std::move(callback), prio);
}

std::shared_ptr<engine::Asset> ResManager::LoadEditorAsset(const std::string&, std::optional<engine::AssetType>) {
  Debuger::Err("ResManager.LoadEditorAsset is editor only api");
  return nullptr;
}

// --- pools ------------------------------------------------------------------------------------

void ResManager::RecycleObj(const engine::Ref<engine::SceneObject>& go) {
  if (!go) return;
  const std::string name = go->name();
  auto& pool = cachePool[name];
  if (std::find(pool.begin(), pool.end(), go) != pool.end()) {
    Debuger::Wrn("Failed to park '" + name + "': it is parked already.");
    return;
  }
  if (static_cast<int>(pool.size()) >= cacheMaxNum) {
    engine::destroyImmediate(go);
    return;
  }
  go->setActive(false);
  if (!go) return;  // destroyed by its own disable hooks
  cachePool[name].push_back(go);  // looked up again: the hooks may have touched the pools
  go->transform().setParent(nullptr);
  if (GameAsset* asset = loadedAssetsMap.find(name)) asset->AddRef();
}

bool ResManager::HasCache(const std::string& resName) const {
  if (resName.empty()) return false;
  auto it = cachePool.find(resName);
  return it != cachePool.end() && !it->second.empty();
}

void ResManager::ClearCache(int leftMax) {
  const size_t keep = static_cast<size_t>(std::max(0, leftMax));
  std::vector<std::string> names;
  names.reserve(cachePool.size());
  for (const auto& [name, pool] : cachePool) {
    if (pool.size() > keep) names.push_back(name);
  }
  for (const std::string& name : names) {
    for (;;) {
      // Destroy hooks may re-enter the pools: look the pool up again for every copy.
      auto it = cachePool.find(name);
      if (it == cachePool.end() || it->second.size() <= keep) break;
      engine::Ref<engine::SceneObject> go = it->second.back();
      it->second.pop_back();
      if (go) engine::destroyImmediate(go);
      if (GameAsset* asset = loadedAssetsMap.find(name)) asset->RemoveRef();
    }
  }
}

void ResManager::SetMaxCacheNum(int num) {
  cacheMaxNum = num;
  ClearCache(num);
}

}  // namespace harbor
