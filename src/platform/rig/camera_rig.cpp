/*
 * Wraps the orbit angle and, at each late update, compares the winning shot with the remembered
 * one to count blends.
 */
#include "platform/rig/camera_rig.h"

#include <cmath>

#include "platform/engine/scene_query.h"
#include "platform/engine/world.h"

namespace harbor::rig {

void OrbitShot::setXAxisValue(float v) {
  if (!std::isfinite(v)) return;
  // 190 gives 370, then 10, then -170. fmod keeps the sign, so a negative remainder needs one more
  // turn.
  v = std::fmod(v + 180.0f, 360.0f);
  if (v < 0) v += 360.0f;
  m_xAxis = v - 180.0f;
}

VirtualShot* CameraBrain::liveShot() const {
  VirtualShot* best = nullptr;
  for (VirtualShot* s : engine::componentsOf<VirtualShot>(sceneObject().world()))
    if (s->isActiveAndEnabled() && (!best || s->priority > best->priority)) best = s;
  return best;
}

void CameraBrain::lateUpdate() {
  VirtualShot* live = liveShot();
  if (live == m_live.get()) return;
  // Going from no shot to a first one counts no blend.
  if (m_live) {
    m_lastBlendTime = defaultBlendTime;
    ++m_blends;
  }
  m_live = live;
}

}  // namespace harbor::rig
