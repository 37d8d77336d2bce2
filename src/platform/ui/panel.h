#pragma once
// The panel component: shows one window of a registered UI package on a scene object. Main
// thread only.
//
// Set packageName, componentName, fitMode and sortingOrder, then createUI(). The window lives
// until the panel is destroyed (it is disposed then) or createUI() builds it again. Live panels
// are listed in sorting order for whoever draws them (the terminal presenter); a panel is drawn
// while it is shown, its window visible and its scene object active.

#include <memory>
#include <string>
#include <vector>

#include "platform/engine/component.h"
#include "platform/ui/element.h"

namespace harbor::ui {

enum class FitMode : uint8_t { None, FitSize };

class Panel : public engine::Component {
 public:
  std::string packageName;
  std::string componentName;
  FitMode fitMode = FitMode::None;
  int sortingOrder = 0;

  ~Panel() override;

  // Builds the window from the registered package; false, with an error line, when the package
  // is not registered or has no such window. With FitSize the root takes the screen's size.
  bool createUI();
  // The window root; null before createUI() or after the panel went.
  Container* ui() const { return m_root.get(); }
  // The first element of that name in the window (depth first), or null.
  Element* findChild(const std::string& name) const;
  template <class T>
  T* findChild(const std::string& name) const { return dynamic_cast<T*>(findChild(name)); }

  void hide();
  void show();
  // Drawn now: alive, active, window built and visible.
  bool showing() const;

  // Live panels with a window, lowest sorting order first (equal orders in creation order).
  static std::vector<Panel*> Live();

 protected:
  void onDestroy() override;

 private:
  std::unique_ptr<Container> m_root;
};

}  // namespace harbor::ui
