/*
 * Edits transforms axis by axis, walks object trees and wraps an image in a sprite frame. Partial
 * position and scale setters go through four small helpers, which read the current vector, change
 * the axes picked by a bit mask and write the whole vector back; translations add an offset
 * instead, and flips negate the scale they read and pass it to the scale setters. The object
 * operations recurse over children, with different rules about inactive ones.
 */
#include "scene/scene_extensions.h"

#include <cmath>

#include "platform/engine/layers.h"

namespace harbor {

using engine::Rotation;
using engine::Transform;
using engine::Vec3;

namespace {

// Replaces the components of a vector named by mask (bit 0 x, 1 y, 2 z) by those of `with`.
Vec3 replaced(Vec3 v, const Vec3& with, int mask) {
  // The vector arrives by value, so the caller's copy stays as it was. With v = (1, 2, 3), with =
  // (9, 0, 7) and mask 5 (bits 0 and 2), x and z are replaced and the result is (9, 2, 7).
  if (mask & 1) v.x = with.x;
  if (mask & 2) v.y = with.y;
  if (mask & 4) v.z = with.z;
  return v;
}
// Same mask as replaced, but scaling what is there; components outside the mask are not read from
// `by`, so the 1s that callers pass for them are only fillers.
Vec3 multiplied(Vec3 v, const Vec3& by, int mask) {
  if (mask & 1) v.x *= by.x;
  if (mask & 2) v.y *= by.y;
  if (mask & 4) v.z *= by.z;
  return v;
}

// The mask and not the value decides what is written: a 0 for an unmasked axis is a filler, while
// setX(t, 0) really moves the object to x = 0.
void setWorld(Transform& t, const Vec3& with, int mask) { t.setPosition(replaced(t.position(), with, mask)); }
void setLocal(Transform& t, const Vec3& with, int mask) { t.setLocalPosition(replaced(t.localPosition(), with, mask)); }
void setScale(Transform& t, const Vec3& with, int mask) { t.setLocalScale(replaced(t.localScale(), with, mask)); }
void scaleBy(Transform& t, const Vec3& by, int mask) { t.setLocalScale(multiplied(t.localScale(), by, mask)); }

}  // namespace

// Masks are sums of the axis bits, so XY is 1 + 2 = 3, XZ is 1 + 4 = 5 and YZ is 2 + 4 = 6. The
// mask has to match the filled components, or a filler 0 would overwrite a real coordinate.
void TransformExtension::setX(Transform& t, float x) { setWorld(t, {x, 0, 0}, 1); }
void TransformExtension::setY(Transform& t, float y) { setWorld(t, {0, y, 0}, 2); }
void TransformExtension::setZ(Transform& t, float z) { setWorld(t, {0, 0, z}, 4); }
void TransformExtension::setXY(Transform& t, float x, float y) { setWorld(t, {x, y, 0}, 3); }
void TransformExtension::setYZ(Transform& t, float y, float z) { setWorld(t, {0, y, z}, 6); }
void TransformExtension::setXZ(Transform& t, float x, float z) { setWorld(t, {x, 0, z}, 5); }
// The offset runs along the world axes, whatever way the object or its parent is turned.
void TransformExtension::translateX(Transform& t, float x) { t.setPosition(t.position() + Vec3{x, 0, 0}); }
void TransformExtension::translateY(Transform& t, float y) { t.setPosition(t.position() + Vec3{0, y, 0}); }
void TransformExtension::translateZ(Transform& t, float z) { t.setPosition(t.position() + Vec3{0, 0, z}); }
void TransformExtension::translateXY(Transform& t, float x, float y) { t.setPosition(t.position() + Vec3{x, y, 0}); }
void TransformExtension::translateXZ(Transform& t, float x, float z) { t.setPosition(t.position() + Vec3{x, 0, z}); }
void TransformExtension::translateYZ(Transform& t, float y, float z) { t.setPosition(t.position() + Vec3{0, y, z}); }
void TransformExtension::resetPosition(Transform& t) { t.setPosition(Vec3::zero()); }

void TransformExtension::setLocalX(Transform& t, float x) { setLocal(t, {x, 0, 0}, 1); }
void TransformExtension::setLocalY(Transform& t, float y) { setLocal(t, {0, y, 0}, 2); }
void TransformExtension::setLocalZ(Transform& t, float z) { setLocal(t, {0, 0, z}, 4); }
void TransformExtension::setLocalXY(Transform& t, float x, float y) { setLocal(t, {x, y, 0}, 3); }
void TransformExtension::setLocalYZ(Transform& t, float y, float z) { setLocal(t, {0, y, z}, 6); }
void TransformExtension::setLocalXZ(Transform& t, float x, float z) { setLocal(t, {x, 0, z}, 5); }
// The offset is added to the position relative to the parent, so it runs along the parent's axes
// and the object's own rotation does not turn it.
void TransformExtension::translateLocal(Transform& t, const Vec3& v) { t.setLocalPosition(t.localPosition() + v); }
void TransformExtension::translateLocalX(Transform& t, float x) { translateLocal(t, {x, 0, 0}); }
void TransformExtension::translateLocalY(Transform& t, float y) { translateLocal(t, {0, y, 0}); }
void TransformExtension::translateLocalZ(Transform& t, float z) { translateLocal(t, {0, 0, z}); }
void TransformExtension::translateLocalXY(Transform& t, float x, float y) { translateLocal(t, {x, y, 0}); }
void TransformExtension::translateLocalXZ(Transform& t, float x, float z) { translateLocal(t, {x, 0, z}); }
void TransformExtension::translateLocalYZ(Transform& t, float y, float z) { translateLocal(t, {0, y, z}); }
void TransformExtension::resetLocalPosition(Transform& t) { t.setLocalPosition(Vec3::zero()); }

void TransformExtension::setScaleX(Transform& t, float x) { setScale(t, {x, 0, 0}, 1); }
void TransformExtension::setScaleY(Transform& t, float y) { setScale(t, {0, y, 0}, 2); }
void TransformExtension::setScaleZ(Transform& t, float z) { setScale(t, {0, 0, z}, 4); }
void TransformExtension::setScaleXY(Transform& t, float x, float y) { setScale(t, {x, y, 0}, 3); }
void TransformExtension::setScaleYZ(Transform& t, float y, float z) { setScale(t, {0, y, z}, 6); }
void TransformExtension::setScaleXZ(Transform& t, float x, float z) { setScale(t, {x, 0, z}, 5); }
// All three components are given, so the current scale need not be read and no mask is involved.
void TransformExtension::setScaleXYZ(Transform& t, float x, float y, float z) { t.setLocalScale({x, y, z}); }
void TransformExtension::resetScale(Transform& t) { t.setLocalScale(Vec3::one()); }
// These multiply the present scale, so repeated calls compound: scaleX(t, 2) twice takes x from 3
// to 12, where setScaleX(t, 2) gives 2 each time. A component that is 0 stays 0.
void TransformExtension::scaleX(Transform& t, float x) { scaleBy(t, {x, 1, 1}, 1); }
void TransformExtension::scaleY(Transform& t, float y) { scaleBy(t, {1, y, 1}, 2); }
void TransformExtension::scaleZ(Transform& t, float z) { scaleBy(t, {1, 1, z}, 4); }
void TransformExtension::scaleXY(Transform& t, float x, float y) { scaleBy(t, {x, y, 1}, 3); }
void TransformExtension::scaleYZ(Transform& t, float y, float z) { scaleBy(t, {1, y, z}, 6); }
void TransformExtension::scaleXZ(Transform& t, float x, float z) { scaleBy(t, {x, 1, z}, 5); }
void TransformExtension::scaleXYZ(Transform& t, float x, float y, float z) { scaleBy(t, {x, y, z}, 7); }

// The sign is taken from the current scale, so a second flip on the same axis restores the first
// value.
void TransformExtension::flipX(Transform& t) { setScaleX(t, -t.localScale().x); }
void TransformExtension::flipY(Transform& t) { setScaleY(t, -t.localScale().y); }
void TransformExtension::flipZ(Transform& t) { setScaleZ(t, -t.localScale().z); }
void TransformExtension::flipXY(Transform& t) {
  const Vec3 s = t.localScale();
  setScaleXY(t, -s.x, -s.y);
}
void TransformExtension::flipYZ(Transform& t) {
  const Vec3 s = t.localScale();
  setScaleYZ(t, -s.y, -s.z);
}
void TransformExtension::flipXZ(Transform& t) {
  const Vec3 s = t.localScale();
  setScaleXZ(t, -s.x, -s.z);
}
void TransformExtension::flipXYZ(Transform& t) {
  const Vec3 s = t.localScale();
  setScaleXYZ(t, -s.x, -s.y, -s.z);
}
// Undoes flips without knowing which axes were flipped: (-2, 3, -1) becomes (2, 3, 1). A scale
// that was negative from the start turns positive too.
void TransformExtension::resetFilpXYZ(Transform& t) {
  const Vec3 s = t.localScale();
  setScaleXYZ(t, std::fabs(s.x), std::fabs(s.y), std::fabs(s.z));
}

// The whole rotation is replaced, so calls on different axes do not add up: setRotationX(t, 30)
// followed by setRotationY(t, 90) leaves (0, 90, 0). To turn further from the present rotation,
// use rotateX, rotateY or rotateZ.
void TransformExtension::setRotationX(Transform& t, float deg) { t.setEulerAngles({deg, 0, 0}); }
void TransformExtension::setRotationY(Transform& t, float deg) { t.setEulerAngles({0, deg, 0}); }
void TransformExtension::setRotationZ(Transform& t, float deg) { t.setEulerAngles({0, 0, deg}); }
void TransformExtension::setLocalRotationX(Transform& t, float deg) { t.setLocalRotation(Rotation::euler(deg, 0, 0)); }
void TransformExtension::setLocalRotationY(Transform& t, float deg) { t.setLocalRotation(Rotation::euler(0, deg, 0)); }
void TransformExtension::setLocalRotationZ(Transform& t, float deg) { t.setLocalRotation(Rotation::euler(0, 0, deg)); }
void TransformExtension::rotateX(Transform& t, float deg) { t.rotate({deg, 0, 0}); }
void TransformExtension::rotateY(Transform& t, float deg) { t.rotate({0, deg, 0}); }
void TransformExtension::rotateZ(Transform& t, float deg) { t.rotate({0, 0, deg}); }

std::vector<Transform*> TransformExtension::getChilds(Transform& t) {
  std::vector<Transform*> out{&t};
  // The lambda receives itself as `self` because it cannot name itself while its own type is still
  // being deduced; the explicit void return type is what lets it recurse.
  auto walk = [&out](auto& self, const Transform& node) -> void {
    for (Transform* child : node.children()) {
      // Skipping before both the push and the recursion drops the whole branch. With children A
      // (holding A1) and an inactive B (holding B1), the result is t, A, A1. The root t is listed
      // without this test.
      if (!child->sceneObject().activeInHierarchy()) continue;
      out.push_back(child);
      self(self, *child);
    }
  };
  walk(walk, t);
  return out;
}

void TransformExtension::resetLocal(Transform& t) {
  t.setLocalPosition(Vec3::zero());
  t.setLocalRotation(Rotation::identity());
  t.setLocalScale(Vec3::one());
}

void TransformExtension::resetGlobal(Transform& t) {
  t.setPosition(Vec3::zero());
  t.setRotation(Rotation::identity());
  // Only the scale is relative to the parent here: under a parent scaled by 2 the object still
  // appears at twice its size.
  t.setLocalScale(Vec3::one());
}

// Unlike the transform version, this lists one level only, leaves out the object itself and keeps
// inactive children.
std::vector<engine::SceneObject*> GameObjectExtension::getChilds(SceneObject& go) {
  std::vector<SceneObject*> out;
  out.reserve(go.transform().childCount());
  for (size_t i = 0; i < go.transform().childCount(); ++i) out.push_back(&go.transform().child(i)->sceneObject());
  return out;
}

void GameObjectExtension::setLayer(SceneObject* go, std::string_view layerName) {
  if (!go) return;
  const int layer = engine::Layers::NameToLayer(layerName);
  // The name is resolved once and rejected before any write, so an unknown name cannot leave a
  // subtree half changed.
  if (layer < 0) {
    engine::ConsoleLog::error("setLayer: no layer is named \"" + std::string(layerName) + "\"");
    return;
  }
  // The int argument selects the other overload, which does the walk.
  setLayer(go, layer);
}

void GameObjectExtension::setLayer(SceneObject* go, int layer) {
  if (!go) return;
  go->setLayer(layer);
  // Children are reached through the transform with no active test. The null check above matters
  // only for the outermost call, since the recursion passes addresses of existing objects.
  for (Transform* child : go->transform().children()) setLayer(&child->sceneObject(), layer);
}

// Reached from GetInterfaces when T is not an interface; it only logs, and the caller then returns
// its empty list, which GetInterface turns into nullptr.
void GameObjectExtension::notAnInterface(const std::string& fullName) {
  engine::ConsoleLog::error(fullName + ": is not an actual interface!");
}

std::shared_ptr<engine::SpriteFrame> TextureExtension::toSprite(const std::shared_ptr<engine::Texture>& texture,
                                                                engine::Vec2 pivot) {
  if (!texture) return nullptr;
  // The rectangle is in pixels, so a 256 by 128 image gives {0, 0, 256, 128}, while the pivot is
  // passed on as a fraction of it.
  const engine::PixelRect whole{0, 0, static_cast<float>(texture->width()), static_cast<float>(texture->height())};
  return engine::SpriteFrame::create(texture, whole, pivot);
}

}  // namespace harbor
