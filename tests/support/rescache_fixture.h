#pragma once
// The resource cache's tests: a real store on a temporary folder (bundles written as downloaded
// files, a dependency table applied), a world on virtual time running the loaders, the log
// captured, and the cache reset before and after. A hand-driven bundle source stands in for the
// bundle manager where a test needs to choose when each bundle arrives.

#include <deque>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "core/debuger.h"
#include "platform/engine/bundle_writer.h"
#include "platform/engine/console_log.h"
#include "platform/engine/instantiate.h"
#include "resources/go_loader.h"
#include "resources/res_manager.h"
#include "support/store_fixture.h"

namespace harbor::testing {

class ResCacheWorld : public StoreWorld {
 public:
  ResCacheWorld() {
    Debuger::reset();
    Debuger::able = false;  // no console object in the world
    Debuger::logToConsole = true;
    ResManagerTestAccess::reset();
  }
  ~ResCacheWorld() {
    world->loadScene();  // components give their references back to this cache, not a new one
    ResManagerTestAccess::reset();
    ABManager::FullPackage = nullptr;
    Debuger::reset();
  }

  ResManager& cache() { return ResManager::Singleton(); }
  // The cache's own tables.
  ResManagerTestAccess tables() { return ResManagerTestAccess(cache()); }

  // A bundle `name` in the downloaded folder holding the scene-object template `name` (with the
  // given components) and the text asset "<name>.txt".
  void addBundle(const std::string& name, std::vector<engine::TemplateComponent> components = {}) {
    writeBack(name + ".9", bundleImage(name, std::move(components)));
  }
  static std::string bundleImage(const std::string& name, std::vector<engine::TemplateComponent> components = {}) {
    engine::TemplateNode root;
    root.name = name;
    root.components = std::move(components);
    engine::TemplateNode child;
    child.name = "child";
    root.children.push_back(child);
    return engine::BundleWriter(name).addTemplate(root).addText(name + ".txt", "text of " + name).bytes();
  }
  void setDeps(const content::DepRecords& records) {
    ResDepManager::Singleton().ApplyDependencyTable(content::DependencyTable(records), "test");
  }

  int refs(const std::string& name) {
    GameAsset* asset = tables().loadedAssetsMap.find(name);
    return asset ? asset->refNum : -1000;
  }
  bool loaded(const std::string& name) { return cache().IsResLoaded(name); }

  engine::LogCapture log;
};

// Bundle requests held until the test delivers them; Sync ones too unless serveSyncAtOnce.
class ManualSource {
 public:
  struct Pending {
    std::string name;
    BundleCallback callback;
    ResPriority priority;
  };
  explicit ManualSource(bool serveSyncAtOnce = false) : m_syncAtOnce(serveSyncAtOnce) {
    ResManagerTestAccess::setBundleSource(
        [this](const std::string& name, BundleCallback cb, ResPriority priority) {
          if (m_syncAtOnce && priority == ResPriority::Sync) return cb(name, nullptr);
          pending.push_back({name, std::move(cb), priority});
        });
  }
  // Delivers every pending request of the name (a null bundle), in the order they came.
  void deliver(const std::string& name) {
    std::deque<Pending> keep;
    std::vector<Pending> due;
    for (auto& p : pending) {
      if (p.name == name) due.push_back(std::move(p));
      else keep.push_back(std::move(p));
    }
    pending = std::move(keep);
    for (auto& p : due) p.callback(p.name, nullptr);
  }
  size_t count(const std::string& name) const {
    size_t n = 0;
    for (const auto& p : pending) n += p.name == name;
    return n;
  }
  std::deque<Pending> pending;

 private:
  bool m_syncAtOnce;
};

}  // namespace harbor::testing
