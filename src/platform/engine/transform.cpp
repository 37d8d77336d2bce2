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

void Transform::setParent(Transform* parent, bool keepWorld) {
  if (!keepWorld) {
    setParent(parent);
    return;
  }
  Vec3 worldPos = position();
  Rotation worldRot = rotation();
  Vec3 worldScale = lossyScale();
  setParent(parent);
  if (m_parent != parent) return;  // refused, already logged
  if (m_parent) {
    m_localPosition = m_parent->inverseTransformPoint(worldPos);
    m_localRotation = (m_parent->rotation().inverse() * worldRot).normalized();
    Vec3 ps = m_parent->lossyScale();
    auto div = [](float a, float b) { return b != 0 ? a / b : a; };
    m_localScale = {div(worldScale.x, ps.x), div(worldScale.y, ps.y), div(worldScale.z, ps.z)};
  } else {
    m_localPosition = worldPos;
    m_localRotation = worldRot;
    m_localScale = worldScale;
  }
}

Vec3 Transform::position() const { return m_parent ? m_parent->transformPoint(m_localPosition) : m_localPosition; }

void Transform::setPosition(const Vec3& p) { m_localPosition = m_parent ? m_parent->inverseTransformPoint(p) : p; }

Rotation Transform::rotation() const {
  return m_parent ? (m_parent->rotation() * m_localRotation).normalized() : m_localRotation;
}

void Transform::setRotation(const Rotation& r) {
  m_localRotation = (m_parent ? m_parent->rotation().inverse() * r : r).normalized();
}

Vec3 Transform::lossyScale() const {
  return m_parent ? Vec3::scale(m_parent->lossyScale(), m_localScale) : m_localScale;
}

Vec3 Transform::transformPoint(const Vec3& p) const {
  Vec3 local = m_localPosition + m_localRotation * Vec3::scale(m_localScale, p);
  return m_parent ? m_parent->transformPoint(local) : local;
}

Vec3 Transform::transformVector(const Vec3& v) const {
  Vec3 local = m_localRotation * Vec3::scale(m_localScale, v);
  return m_parent ? m_parent->transformVector(local) : local;
}

Vec3 Transform::inverseTransformPoint(const Vec3& p) const {
  Vec3 local = m_parent ? m_parent->inverseTransformPoint(p) : p;
  Vec3 v = m_localRotation.inverse() * (local - m_localPosition);
  auto div = [](float a, float b) { return b != 0 ? a / b : 0.0f; };
  return {div(v.x, m_localScale.x), div(v.y, m_localScale.y), div(v.z, m_localScale.z)};
}

void Transform::rotateAround(const Vec3& point, const Vec3& axis, float deg) {
  Rotation turn = Rotation::angleAxis(deg, axis);
  setPosition(point + turn * (position() - point));
  setRotation(turn * rotation());
}

void Transform::lookAt(const Vec3& target, const Vec3& worldUp) {
  Vec3 dir = target - position();
  if (dir.normalized() == Vec3::zero()) return;
  setRotation(Rotation::lookRotation(dir, worldUp));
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
