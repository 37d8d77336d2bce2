/*
 * Computes a camera's matrices, runs the render and image hooks found on its object, and searches
 * the current world for the main camera. Matrices are derived on each call from the screen size,
 * the camera's settings and its transform, unless an explicit one is set.
 */
#include "platform/engine/camera.h"

#include <algorithm>
#include <cmath>

#include "platform/engine/render_targets.h"
#include "platform/engine/scene_object.h"
#include "platform/engine/screen.h"
#include "platform/engine/world.h"

namespace harbor::engine {

bool Camera::invertCulling = false;

void Camera::setFieldOfView(float deg) {
  // NaN is ignored and the old angle kept, since the clamp would not replace it; 200 becomes
  // 179.99.
  if (std::isnan(deg)) return;
  m_fov = std::clamp(deg, 0.01f, 179.99f);
}

Mat4 Camera::projectionMatrix() const {
  if (m_projection) return *m_projection;
  float aspect = Screen::height() > 0 ? static_cast<float>(Screen::width()) / static_cast<float>(Screen::height()) : 1.0f;
  if (!orthographic) return Mat4::perspective(m_fov, aspect, nearClip, farClip);
  Mat4 r = Mat4::identity();
  // Half the view height is orthographicSize: with size 5 and aspect 2 the scales are 0.1 and 0.2,
  // so points 10 units sideways or 5 up land on the edge at 1. Depth maps -nearClip to -1 and
  // -farClip to 1.
  r.at(0, 0) = 1.0f / (orthographicSize * aspect);
  r.at(1, 1) = 1.0f / orthographicSize;
  r.at(2, 2) = -2.0f / (farClip - nearClip);
  r.at(2, 3) = -(farClip + nearClip) / (farClip - nearClip);
  return r;
}

Mat4 Camera::worldToCameraMatrix() const {
  if (m_worldToCamera) return *m_worldToCamera;
  // The camera looks along -z in its own view space: flip z after the inverse placement.
  const Transform& t = transform();
  // Applied right to left: move the camera to the origin, undo its rotation, then flip z. For an
  // unrotated camera at the origin, a point at z 5 gets view z -5.
  Rotation inv = t.rotation().inverse();
  return Mat4::scale({1, 1, -1}) * Mat4::rotation(inv) * Mat4::translation(-t.position());
}

void Camera::render() {
  auto each = [this](void (CameraRenderHooks::*hook)()) {
    for (const auto& c : sceneObject().components())
      if (auto* h = dynamic_cast<CameraRenderHooks*>(c.get()); h && c->alive()) (h->*hook)();
  };
  // Each step reaches all live hooks before the next step begins; disabled components hear them
  // too.
  each(&CameraRenderHooks::onPreCull);
  each(&CameraRenderHooks::onPreRender);
  each(&CameraRenderHooks::onPostRender);
  ++m_renders;
}

void Camera::renderImage(RenderImage& source, RenderImage& destination) {
  bool drawn = false;
  for (const auto& c : sceneObject().components())
    if (auto* h = dynamic_cast<CameraImageHooks*>(c.get()); h && c->alive() && c->enabled()) {
      // Every hook gets the same source, not the result of the hook before it.
      h->onRenderImage(source, destination);
      drawn = true;
    }
  if (!drawn) ImageCopies::copy(source, destination);
}

Camera* Camera::main() {
  World* world = World::current();
  if (!world) return nullptr;
  Camera* found = nullptr;
  // Depth-first, parents before children, stopping at the first match. An inactive object ends its
  // whole branch. The lambda receives itself as self because it cannot name itself.
  auto walk = [&found](auto& self, SceneObject& o) -> void {
    if (found || !o.activeInHierarchy()) return;
    if (o.tag() == kMainTag)
      for (Camera* c : o.getComponents<Camera>())
        if (c->enabled()) {
          found = c;
          return;
        }
    for (Transform* child : o.transform().children()) self(self, child->sceneObject());
  };
  for (SceneObject* root : world->roots()) walk(walk, *root);
  return found;
}

}  // namespace harbor::engine
