/*
 * Adjusts camera state in per-frame callbacks: one component clamps an orbit axis round the value
 * read at start, the other mirrors the projection and switches culling to match.
 */
#include "scene/camera_extras.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "platform/engine/instantiate.h"
#include "platform/engine/scene_object.h"

namespace harbor {

void ClampFreeLookX::start() {
  if (!mFreeLook) mFreeLook = sceneObject().getComponent<rig::OrbitShot>();
  if (!mFreeLook) return;
  originVal = mFreeLook->xAxisValue();
  if (originVal < 0) originVal += 360;
}

// The zone splits in two when it crosses the seam. With originVal 350 and deadZoneSize 60 it is
// 320..360 and 0..20; v = 100 lies 220 from 320 but 100 from 0, so the second range is chosen and
// gives 20.
float ClampFreeLookX::clampAxis(float v) {
  if (v < 0) v += 360;
  float lo = originVal - deadZoneSize / 2, hi = originVal + deadZoneSize / 2;
  if (hi > 360) {
    min1 = lo, max1 = 360, min2 = 0, max2 = hi - 360;
  } else if (lo < 0) {
    min1 = 0, max1 = hi, min2 = lo + 360, max2 = 360;
  } else {
    min1 = lo, max1 = hi;
    return std::clamp(v, lo, hi);
  }
  if (std::fabs(v - min1) < std::fabs(v - min2)) return std::clamp(v, min1, max1);
  return std::clamp(v, min2, max2);
}

void ClampFreeLookX::update() {
  if (!mFreeLook) return;
  mFreeLook->setXAxisValue(clampAxis(mFreeLook->xAxisValue()));
}

void ClampFreeLookX::RegisterComponentType() {
  engine::ComponentTypes::add("ClampFreeLookX", [](const engine::JsonNode& f) {
    auto c = std::make_unique<ClampFreeLookX>();
    if (const auto* v = f.find("deadZoneSize")) c->deadZoneSize = v->asFloat();
    return c;
  });
}

void MirrorCamera::awake() { camera = sceneObject().getComponent<engine::Camera>(); }

void MirrorCamera::onPreCull() {
  if (!camera) return;
  camera->resetWorldToCameraMatrix();
  // The reset comes before the flip; otherwise each frame would mirror the previous frame's matrix
  // and undo it.
  camera->resetProjectionMatrix();
  camera->setProjectionMatrix(camera->projectionMatrix() * engine::Mat4::scale({flipHorizontal ? -1.0f : 1.0f, 1, 1}));
}

void MirrorCamera::onPreRender() { engine::Camera::invertCulling = flipHorizontal; }

// Mirroring reverses triangle winding, but invertCulling is static, so it is cleared before other
// cameras render.
void MirrorCamera::onPostRender() { engine::Camera::invertCulling = false; }

void MirrorCamera::RegisterComponentType() {
  engine::ComponentTypes::add("MirrorCamera", [](const engine::JsonNode& f) {
    auto c = std::make_unique<MirrorCamera>();
    c->flipHorizontal = f.get("flipHorizontal").asBool();
    return c;
  });
}

}  // namespace harbor
