#pragma once
// The loading of one bundle: its dependencies first (each a request of its own at the same
// priority, each counted once), then the bundle itself. Created by ResManager::Request and kept
// in its loading table until the bundle arrives. Main thread only.
//
// Callbacks handed out by a task hold it weakly and carry the task's generation: once the task
// is reset (FakeDtr) or dropped, late arrivals of an earlier round fall on nothing.
// FakeDtr is the pool's name for the reset of a reused object (core/i_class_cache.h), kept as spelt.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <unordered_set>
#include <vector>

#include "core/i_class_cache.h"
#include "resources/bundle_callbacks.h"
#include "resources/res_priority.h"

namespace harbor {

// The answer to a bundle request: the bundle's name.
using ResCallback = std::function<void(const std::string& resName)>;

class ABLoadingTask : public IClassCache, public std::enable_shared_from_this<ABLoadingTask> {
 public:
  std::string resName;
  ResPriority priority = ResPriority::Async;
  std::vector<std::string> dependences;
  std::vector<ResCallback> outCallBack;
  BundleCallback resCallBack;
  std::unordered_set<std::string> loadedDepMap;
  int depCount = 0;
  int loadedDepNum = 0;

  bool doCache() const override { return true; }
  void doCache(bool) override {}
  // Clears the name, both callbacks, the dependencies and the set of counted ones.
  void FakeDtr() override;
  std::string cacheTypeName() const override { return "ABLoadingTask"; }

  void Init(const std::string& res, BundleCallback onResLoaded, ResCallback outCb, std::vector<std::string> deps,
            ResPriority priority);
  // Adds a caller; a higher priority is taken and the loading is set up again at it.
  void AddCallback(ResPriority priority, ResCallback callback);
  const std::vector<ResCallback>& GetOutCallBack() const { return outCallBack; }

 private:
  void _Setup();
  void _OnDepResLoaded(const std::string& res);
  void loadBundle();

  uint64_t m_generation = 0;
  // Whether this setup round has asked for the bundle itself.
  bool m_bundleRequested = false;
};

}  // namespace harbor
