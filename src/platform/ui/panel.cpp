/*
 * Builds a panel's window from its registered package and keeps a shared list of panels that have
 * built one. createUI() adds the panel to the list, Live() filters and sorts it, and onDestroy()
 * disposes the window and takes the panel out.
 */
#include "platform/ui/panel.h"

#include <algorithm>

#include "platform/engine/console_log.h"
#include "platform/engine/scene_object.h"
#include "platform/engine/screen.h"
#include "platform/ui/package.h"

namespace harbor::ui {

namespace {

std::vector<engine::Ref<Panel>>& live() {
  static std::vector<engine::Ref<Panel>> panels;
  return panels;
}

}  // namespace

Panel::~Panel() {
  if (m_root) m_root->dispose();
}

bool Panel::createUI() {
  auto fail = [&](const std::string& why) {
    engine::ConsoleLog::error("Failed to create window '" + componentName + "' of UI package '" + packageName +
                              "': " + why + ".");
    return false;
  };
  const Package* package = Packages::Find(packageName);
  if (!package) return fail("the package is not registered");
  std::string error;
  std::unique_ptr<Container> root = package->createWindow(componentName, &error);
  if (!root) return fail(error);
  // While the screen reports no size, the window keeps the one it was built with.
  if (fitMode == FitMode::FitSize && engine::Screen::width() > 0 && engine::Screen::height() > 0)
    root->setSize(static_cast<float>(engine::Screen::width()), static_cast<float>(engine::Screen::height()));
  // The old window goes only once the new one is built, so a failed rebuild leaves it in place.
  if (m_root) m_root->dispose();
  m_root = std::move(root);
  auto& panels = live();
  std::erase_if(panels, [](const engine::Ref<Panel>& p) { return !p; });
  if (std::find(panels.begin(), panels.end(), engine::Ref<Panel>(this)) == panels.end()) panels.emplace_back(this);
  return true;
}

Element* Panel::findChild(const std::string& name) const { return m_root ? m_root->find(name) : nullptr; }

void Panel::hide() {
  if (m_root) m_root->setVisible(false);
}

void Panel::show() {
  if (m_root) m_root->setVisible(true);
}

bool Panel::showing() const {
  return alive() && !destroying() && m_root && !m_root->disposed() && m_root->visible() &&
         sceneObject().activeInHierarchy() && enabled();
}

std::vector<Panel*> Panel::Live() {
  std::vector<Panel*> out;
  // Hidden or inactive panels are listed too; showing() tells them apart.
  for (const auto& p : live())
    if (p && !p->destroying() && p->m_root) out.push_back(p.get());
  // The stable sort keeps ties in list order: panels A, B, C with orders 1, 0, 1 come out as B, A,
  // C.
  std::stable_sort(out.begin(), out.end(), [](const Panel* a, const Panel* b) { return a->sortingOrder < b->sortingOrder; });
  return out;
}

void Panel::onDestroy() {
  if (m_root) m_root->dispose();
  std::erase_if(live(), [this](const engine::Ref<Panel>& p) { return !p || p.get() == this; });
}

}  // namespace harbor::ui
