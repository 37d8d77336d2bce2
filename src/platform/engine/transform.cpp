#include "platform/engine/transform.h"

#include <algorithm>

#include "platform/engine/console_log.h"
#include "platform/engine/scene_object.h"

namespace harbor::engine {

void Transform::detach() {
  if (!m_parent) return;
  auto& siblings = m_parent->m_children;
  siblings.erase(std::remove(siblings.begin(), siblings.end(), this), siblings.end());
  m_parent = nullptr;
}

void Transform::setParent(Transform* parent) {
  if (parent == m_parent) return;
  if (parent && (parent == this || parent->isChildOf(this))) {
    ConsoleLog::error("Failed to set the parent of '" + sceneObject().name() + "': it would become its own ancestor.");
    return;
  }
  detach();
  m_parent = parent;
  if (parent) parent->m_children.push_back(this);
  sceneObject().refreshActive();
}

size_t Transform::siblingIndex() const {
  if (!m_parent) return 0;
  auto& siblings = m_parent->m_children;
  return static_cast<size_t>(std::find(siblings.begin(), siblings.end(), this) - siblings.begin());
}

void Transform::setSiblingIndex(size_t index) {
  if (!m_parent) return;
  auto& siblings = m_parent->m_children;
  siblings.erase(std::remove(siblings.begin(), siblings.end(), this), siblings.end());
  index = std::min(index, siblings.size());
  siblings.insert(siblings.begin() + static_cast<std::ptrdiff_t>(index), this);
}

Transform* Transform::root() {
  Transform* t = this;
  while (t->m_parent) t = t->m_parent;
  return t;
}

Transform* Transform::find(const std::string& name) const {
  for (Transform* child : m_children)
    if (child->sceneObject().name() == name) return child;
  return nullptr;
}

bool Transform::isChildOf(const Transform* ancestor) const {
  for (const Transform* t = m_parent; t; t = t->m_parent)
    if (t == ancestor) return true;
  return false;
}

}  // namespace harbor::engine
