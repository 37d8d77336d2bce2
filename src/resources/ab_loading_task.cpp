#include "resources/ab_loading_task.h"

#include <string_view>
#include <utility>

#include "resources/res_manager.h"

namespace harbor {

void ABLoadingTask::FakeDtr() {
  ++m_generation;
  resName.clear();
  outCallBack.clear();
  resCallBack = nullptr;
  dependences.clear();
  loadedDepMap.clear();
  depCount = 0;
  loadedDepNum = 0;
  m_bundleRequested = false;
}

void ABLoadingTask::Init(const std::string& res, BundleCallback onResLoaded, ResCallback outCb,
                         std::vector<std::string> deps, ResPriority prio) {
  resName = res;
  resCallBack = std::move(onResLoaded);
  outCallBack.clear();
  outCallBack.push_back(std::move(outCb));
  dependences = std::move(deps);
  priority = prio;
  depCount = 0;
  loadedDepNum = 0;
  loadedDepMap.clear();
  _Setup();
}

void ABLoadingTask::AddCallback(ResPriority prio, ResCallback callback) {
  outCallBack.push_back(std::move(callback));
  if (static_cast<int>(prio) > static_cast<int>(priority)) {
    priority = prio;
    _Setup();
  }
}

void ABLoadingTask::_Setup() {
  // A Sync round completes (and may drop this task from the table) inside the calls below.
  auto keep = shared_from_this();
  const uint64_t generation = m_generation;
  ResManager& cache = ResManager::Singleton();
  m_bundleRequested = false;

  // A dependency listed twice would be counted once and never complete the count, and one that
  // leads back here would wait on this very task forever: leave both out.
  std::vector<std::string> kept;
  kept.reserve(dependences.size());
  std::unordered_set<std::string_view> seen(dependences.size());
  for (const std::string& dep : dependences) {
    if (!seen.insert(dep).second || cache.closesDependencyCycle(resName, dep)) continue;
    kept.push_back(dep);
  }
  dependences = std::move(kept);
  if (dependences.empty()) {
    loadBundle();
    return;
  }
  depCount = static_cast<int>(dependences.size());
  const std::vector<std::string> deps = dependences;
  const ResPriority prio = priority;
  std::weak_ptr<ABLoadingTask> weak = weak_from_this();
  for (const std::string& dep : deps) {
    cache.Request(
        dep,
        [weak, generation](const std::string& res) {
          auto self = weak.lock();
          if (self && self->m_generation == generation) self->_OnDepResLoaded(res);
        },
        prio, false);
    if (m_generation != generation) return;  // finished (and reset) inside the request
  }
}

void ABLoadingTask::_OnDepResLoaded(const std::string& res) {
  if (!loadedDepMap.count(res)) {
    ++loadedDepNum;
    loadedDepMap.insert(res);
    ResManager::Singleton().AddRef(res);
  }
  if (loadedDepNum >= depCount) loadBundle();
}

void ABLoadingTask::loadBundle() {
  if (m_bundleRequested) return;
  m_bundleRequested = true;
  auto keep = shared_from_this();
  // Copies: the task is reset when the bundle arrives, maybe inside this call.
  const std::string name = resName;
  const BundleCallback callback = resCallBack;
  ResManager::Singleton().loadBundle(name, callback, priority);
}

}  // namespace harbor
