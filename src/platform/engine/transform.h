#pragma once
// The place of a scene object in the hierarchy: a parent and ordered children, and its local
// position, rotation and scale relative to the parent (world values are composed up the chain:
// scale, then rotation, then position). Every scene object has exactly one, created with it.
// Main thread only.

#include <cstddef>
#include <vector>

#include "platform/engine/component.h"
#include "platform/engine/rotation.h"
#include "platform/engine/vec.h"

namespace harbor::engine {

class Transform final : public Component {
 public:
  Transform* parent() const { return m_parent; }
  // Moves this transform under parent (nullptr: to the root), as its last child. The local
  // values stay, so the world placement follows the new parent.
  void setParent(Transform* parent);
  // keepWorld: the local values are changed so that the world position, rotation and (as far as
  // a non-uniform parent scale allows) scale stay as they were.
  void setParent(Transform* parent, bool keepWorld);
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

  const Vec3& localPosition() const { return m_localPosition; }
  void setLocalPosition(const Vec3& p) { m_localPosition = p; }
  const Rotation& localRotation() const { return m_localRotation; }
  void setLocalRotation(const Rotation& r) { m_localRotation = r.normalized(); }
  Vec3 localEulerAngles() const { return m_localRotation.eulerAngles(); }
  void setLocalEulerAngles(const Vec3& deg) { m_localRotation = Rotation::euler(deg); }
  const Vec3& localScale() const { return m_localScale; }
  void setLocalScale(const Vec3& s) { m_localScale = s; }

  Vec3 position() const;
  void setPosition(const Vec3& p);
  Rotation rotation() const;
  void setRotation(const Rotation& r);
  Vec3 eulerAngles() const { return rotation().eulerAngles(); }
  void setEulerAngles(const Vec3& deg) { setRotation(Rotation::euler(deg)); }
  // The world scale as the product of the local scales up the chain (rotations ignored).
  Vec3 lossyScale() const;

  // World directions of the local axes z, y and x.
  Vec3 forward() const { return rotation() * Vec3::forward(); }
  Vec3 up() const { return rotation() * Vec3::up(); }
  Vec3 right() const { return rotation() * Vec3::right(); }

  // Local to world: a point (scale, rotation, position), a direction (rotation only) and a
  // vector (scale and rotation); and back.
  Vec3 transformPoint(const Vec3& p) const;
  Vec3 transformDirection(const Vec3& d) const { return rotation() * d; }
  Vec3 transformVector(const Vec3& v) const;
  Vec3 inverseTransformPoint(const Vec3& p) const;
  Vec3 inverseTransformDirection(const Vec3& d) const { return rotation().inverse() * d; }

  // Turns by Euler degrees about the object's own axes.
  void rotate(const Vec3& eulerDeg) { setLocalRotation(m_localRotation * Rotation::euler(eulerDeg)); }
  // Turns position and rotation by deg degrees about a world axis through a world point.
  void rotateAround(const Vec3& point, const Vec3& axis, float deg);
  // Points forward at a world position, up as close to worldUp as possible.
  void lookAt(const Vec3& target, const Vec3& worldUp = Vec3::up());

 private:
  friend class SceneObject;
  friend class World;
  void detach();

  Transform* m_parent = nullptr;
  std::vector<Transform*> m_children;
  Vec3 m_localPosition;
  Rotation m_localRotation;
  Vec3 m_localScale = Vec3::one();
};

}  // namespace harbor::engine
