#pragma once
// A camera on a scene object: field of view, culling mask, orthographic or perspective, the
// projection and world-to-camera matrices (computed unless set; reset goes back to computed),
// render hooks, and the main mark (the first enabled camera on an active object tagged
// "MainCamera"). Nothing is drawn on this machine: render() runs the hooks in a frame's order.
// Main thread only.

#include <cstdint>
#include <memory>
#include <optional>

#include "platform/engine/component.h"
#include "platform/engine/mat4.h"
#include "platform/engine/vec.h"

namespace harbor::engine {

// Components on a camera's object that hear its render steps.
class CameraRenderHooks {
 public:
  virtual ~CameraRenderHooks() = default;
  virtual void onPreCull() {}
  virtual void onPreRender() {}
  virtual void onPostRender() {}
};

class RenderImage;

class Camera final : public Component {
 public:
  static constexpr const char* kMainTag = "MainCamera";

  // Kept inside (0, 180) degrees, so that projections stay finite.
  float fieldOfView() const { return m_fov; }
  void setFieldOfView(float deg);
  int cullingMask = -1;
  bool orthographic = false;
  float orthographicSize = 5;
  float nearClip = 0.3f, farClip = 1000;

  Mat4 projectionMatrix() const;
  void setProjectionMatrix(const Mat4& m) { m_projection = m; }
  void resetProjectionMatrix() { m_projection.reset(); }
  Mat4 worldToCameraMatrix() const;
  void setWorldToCameraMatrix(const Mat4& m) { m_worldToCamera = m; }
  void resetWorldToCameraMatrix() { m_worldToCamera.reset(); }

  // The part of the target it draws into: x, y, width, height, normalised.
  Vec4 viewport{0, 0, 1, 1};
  // The image it renders into; null for the screen.
  std::shared_ptr<RenderImage> targetImage;

  // Before culling, before rendering, after rendering, for every hook on the object.
  void render();
  uint64_t renderCount() const { return m_renders; }
  // The image pass: every enabled image hook on the object (CameraImageHooks) draws source
  // into destination; with none, the source is copied unchanged.
  void renderImage(RenderImage& source, RenderImage& destination);

  static Camera* main();
  // The renderer's culling inversion (mirrored views turn their faces' winding round).
  static bool invertCulling;

 private:
  float m_fov = 60;
  uint64_t m_renders = 0;
  std::optional<Mat4> m_projection;
  std::optional<Mat4> m_worldToCamera;
};

}  // namespace harbor::engine
