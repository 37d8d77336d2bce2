#pragma once
// The camera rig stand-in: virtual shots with a priority, look-at and follow targets; an orbit
// shot whose horizontal axis wraps into [-180, 180]; a path cart with a position; and the brain
// on the camera's object, whose live shot is the enabled, active shot of highest priority (the
// first made wins a tie). A change of live shot starts a blend that reads the brain's default
// blend time at that moment. Main thread only.

#include <string>

#include "platform/engine/component.h"
#include "platform/engine/ref.h"
#include "platform/engine/transform.h"

namespace harbor::rig {

class VirtualShot : public engine::Component {
 public:
  int priority = 10;
  engine::Ref<engine::Transform> lookAt;
  engine::Ref<engine::Transform> follow;
};

class OrbitShot final : public VirtualShot {
 public:
  float xAxisValue() const { return m_xAxis; }
  // Wrapped into [-180, 180].
  void setXAxisValue(float v);

 private:
  float m_xAxis = 0;
};

class PathCart final : public engine::Component {
 public:
  float m_Position = 0;
};

class CameraBrain final : public engine::Component {
 public:
  float defaultBlendTime = 2;

  VirtualShot* liveShot() const;
  // The blend time the latest change of live shot started with, and that change's shots.
  float lastBlendTime() const { return m_lastBlendTime; }
  int blendCount() const { return m_blends; }

 protected:
  void lateUpdate() override;

 private:
  engine::Ref<VirtualShot> m_live;
  float m_lastBlendTime = 0;
  int m_blends = 0;
};

}  // namespace harbor::rig
