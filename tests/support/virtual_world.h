#pragma once
// A world on virtual time for tests: frames are stepped by hand, real time moves only with the
// frames (or advanceRealTime), the application is in play mode, input and GUI start clean, and
// web requests get patient time limits (see web_limits.h).

#include <functional>
#include <string>

#include "platform/engine/clock.h"
#include "platform/engine/world.h"
#include "support/web_limits.h"

namespace harbor::testing {

class VirtualWorld {
 public:
  static constexpr float kFrame = 1.0f / 60.0f;

  VirtualWorld();
  ~VirtualWorld();
  VirtualWorld(const VirtualWorld&) = delete;
  VirtualWorld& operator=(const VirtualWorld&) = delete;

  engine::World& world() { return *m_world; }
  engine::World* operator->() { return m_world.get(); }
  engine::VirtualClock& clock() { return *m_clock; }

  engine::Ref<engine::SceneObject> createObject(const std::string& name = "Test Object") {
    return m_world->createObject(name);
  }

  // One frame of dt real seconds (game time moves dt × time scale).
  void step(float dt = kFrame);
  void steps(int frames, float dt = kFrame);
  // Frames of dt until `seconds` of real time have passed (at least one frame).
  void stepFor(double seconds, float dt = kFrame);
  // Steps until pred() holds, at most maxFrames; true if it held.
  bool stepUntil(const std::function<bool()>& pred, int maxFrames = 1000, float dt = kFrame);
  // Moves real time without a frame (a stall, or time spent inside one frame).
  void advanceRealTime(double seconds) { m_clock->advance(seconds); }

 private:
  ScopedWebLimits m_patient{ScopedWebLimits::patient()};
  std::shared_ptr<engine::VirtualClock> m_clock;
  std::unique_ptr<engine::World> m_world;
};

}  // namespace harbor::testing
