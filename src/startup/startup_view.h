#pragma once
// What the three start-up views share: one live instance each, built on first use from its
// packaged template, its UI package registered with a resource callback, its window on a panel,
// and Dispose for good. Main thread only.
//
// Building (when the view's component wakes): the instance is set; the view's UI package is
// registered with a callback that lower-cases each asked name, adds it to resList and loads it
// synchronously from the resource cache, telling the package not to destroy it; a panel shows
// the view's window in fit-size mode at the view's sorting order; then the view's own set-up.
// Destroying: the instance is cleared and every name of resList goes back to the cache.
//
// A view whose template, package or window does not load logs that once and is never tried
// again: Singleton() then gives null and failed() holds, so callers can tell "disposed" from
// "cannot be shown".

#include <algorithm>
#include <cctype>
#include <memory>
#include <string>
#include <vector>

#include "core/debuger.h"
#include "platform/engine/component.h"
#include "platform/engine/instantiate.h"
#include "platform/engine/packaged_templates.h"
#include "platform/engine/ref.h"
#include "platform/engine/scene_object.h"
#include "platform/ui/package.h"
#include "platform/ui/panel.h"
#include "resources/res_manager.h"

namespace harbor {

struct StartupViewTestAccess;

// View supplies: kTemplate, kPackage, kWindow, kSortingOrder, setUp(), and may override
// returnResources() (called on destroy before resList is returned).
template <class View>
class StartupView : public engine::Component {
 public:
  // The live view, built when there is none; null after Dispose or when it cannot be built.
  static View* Singleton();
  // For good: the live view's scene object is destroyed now and Singleton never builds again.
  static void Dispose();
  static bool disposed() { return s_disposed; }
  static bool failed() { return s_failed; }
  static View* instance() { return s_instance.get(); }

  ui::Panel* panel() const { return m_panel.get(); }
  std::vector<std::string> resList;

 protected:
  void awake() override;
  void onDestroy() override;
  virtual void returnResources() {}

 private:
  friend struct StartupViewTestAccess;
  static void logFailure(const std::string& why) {
    Debuger::Err("Failed to build view '" + std::string(View::kTemplate) + "': " + why + ".");
    s_failed = true;
  }

  static inline engine::Ref<View> s_instance;
  static inline bool s_disposed = false;
  static inline bool s_failed = false;
  engine::Ref<ui::Panel> m_panel;
  std::shared_ptr<ui::PackageRegistration> m_package;
};

template <class View>
View* StartupView<View>::Singleton() {
  if (s_instance) return s_instance.get();
  if (s_disposed || s_failed) return nullptr;
  std::shared_ptr<engine::SceneTemplate> asset = engine::PackagedTemplates::Load(View::kTemplate);
  if (!asset) {
    logFailure("its template did not load");
    return nullptr;
  }
  engine::Ref<engine::SceneObject> object = engine::instantiate(*asset);
  if (s_instance) return s_instance.get();
  if (object) engine::destroyImmediate(object);
  if (!s_failed) logFailure("its template holds no view");
  return nullptr;
}

template <class View>
void StartupView<View>::Dispose() {
  s_disposed = true;
  if (View* view = s_instance.get()) engine::destroyImmediate(&view->sceneObject());
}

template <class View>
void StartupView<View>::awake() {
  View& self = static_cast<View&>(*this);
  s_instance = &self;
  engine::Ref<View> ref(&self);
  m_package = ui::Packages::Add(View::kPackage, [ref](const std::string& asked, ui::DestroyMethod& method) {
    method = ui::DestroyMethod::None;
    if (!ref) return std::shared_ptr<engine::Asset>();
    std::string name = asked;
    std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return std::tolower(c); });
    ref->resList.push_back(name);
    return ResManager::Singleton().LoadObjSync<engine::Asset>(name);
  });
  ui::Panel& panel = sceneObject().template addComponent<ui::Panel>();
  m_panel = &panel;
  panel.packageName = View::kPackage;
  panel.componentName = View::kWindow;
  panel.fitMode = ui::FitMode::FitSize;
  if (!m_package || !panel.createUI()) {
    logFailure(std::string("its UI package '") + View::kPackage + "' or window '" + View::kWindow + "' did not load");
    engine::destroyImmediate(&sceneObject());
    return;
  }
  panel.sortingOrder = View::kSortingOrder;
  self.setUp();
}

template <class View>
void StartupView<View>::onDestroy() {
  if (s_instance.get() == this) s_instance.reset();
  returnResources();
  std::vector<std::string> names = std::move(resList);
  resList.clear();
  for (const std::string& name : names) ResManager::Singleton().ReturnObj(name);
  m_package.reset();
}

}  // namespace harbor
