#pragma once
// The place of a scene object in the hierarchy: a parent and ordered children. Every scene
// object has exactly one, created with it. Main thread only.

#include <cstddef>
#include <vector>

#include "platform/engine/component.h"

namespace harbor::engine {

class Transform final : public Component {
 public:
  Transform* parent() const { return m_parent; }
  // Moves this transform under parent (nullptr: to the root), as its last child.
  void setParent(Transform* parent);
  size_t childCount() const { return m_children.size(); }
  Transform* child(size_t index) const { return index < m_children.size() ? m_children[index] : nullptr; }
  const std::vector<Transform*>& children() const { return m_children; }
  // Position among the parent's children (or 0 at the root); setSiblingIndex clamps.
  size_t siblingIndex() const;
  void setSiblingIndex(size_t index);
  void setAsFirstSibling() { setSiblingIndex(0); }
  void setAsLastSibling() { setSiblingIndex(static_cast<size_t>(-1)); }
  Transform* root();
  // Direct child by scene object name, or nullptr.
  Transform* find(const std::string& name) const;
  bool isChildOf(const Transform* ancestor) const;

 private:
  friend class SceneObject;
  friend class World;
  void detach();

  Transform* m_parent = nullptr;
  std::vector<Transform*> m_children;
};

}  // namespace harbor::engine
