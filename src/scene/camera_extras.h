#pragma once
// Two small camera components: ClampFreeLookX keeps the rig's free-look horizontal axis inside a
// dead zone round its starting value (across the 0/360 seam), and MirrorCamera flips its
// camera's image horizontally. Registered as template component types "ClampFreeLookX" (field
// "deadZoneSize") and "MirrorCamera" (field "flipHorizontal"). Main thread only. The names are
// the scripts' API.

#include "platform/engine/camera.h"
#include "platform/engine/component.h"
#include "platform/engine/ref.h"
#include "platform/rig/camera_rig.h"

namespace harbor {

class ClampFreeLookX final : public engine::Component {
 public:
  engine::Ref<rig::OrbitShot> mFreeLook;
  float deadZoneSize = 60;  // degrees
  float originVal = 0;
  float max1 = 0, min1 = 0, max2 = 0, min2 = 0;

  // One clamp of value v (degrees; a negative one counts from 360, as the origin does).
  float clampAxis(float v);
  static void RegisterComponentType();

 protected:
  void start() override;
  void update() override;
};

class MirrorCamera final : public engine::Component, public engine::CameraRenderHooks {
 public:
  engine::Ref<engine::Camera> camera;
  bool flipHorizontal = false;

  void onPreCull() override;
  void onPreRender() override;
  void onPostRender() override;
  static void RegisterComponentType();

 protected:
  void awake() override;
};

}  // namespace harbor
