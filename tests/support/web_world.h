#pragma once
// A world on virtual time for the download tests: a scheduler host object, frames stepped by
// the test, and bounded waits for loopback I/O that happens in real time. Main thread only.
// Header-only: it reaches the scheduler, which lives above the platform layer.

#include <chrono>
#include <functional>
#include <memory>
#include <thread>

#include "platform/engine/clock.h"
#include "platform/engine/scene_object.h"
#include "platform/engine/web_request.h"
#include "platform/engine/world.h"
#include "core/coroutine_manager.h"
#include "support/web_limits.h"

namespace harbor::testing {

// Web requests made while a WebWorld lives get patient time limits: its frames move virtual
// time much faster than loopback I/O moves on a loaded machine. Tests of the limits set their
// own with a ScopedWebLimits inside the test.
class WebWorld {
 public:
  WebWorld() : m_clock(std::make_shared<engine::VirtualClock>()), m_world(std::make_unique<engine::World>(m_clock)) {
    m_world->createObject("Launcher")->addComponent<CoroutineManager>();
    frame(0.02f);
  }

  engine::World& world() { return *m_world; }
  double time() const { return m_world->time(); }

  // One frame of dt virtual seconds.
  void frame(float dt = 0.1f) {
    m_clock->advance(dt);
    m_world->step(dt);
  }

  // Frames of dt, `pace` of real time apart, until done() holds; false when `limit` of real
  // time ran out first.
  bool runUntil(const std::function<bool()>& done, float dt = 0.1f,
                std::chrono::milliseconds pace = std::chrono::milliseconds(1),
                std::chrono::milliseconds limit = std::chrono::seconds(60)) {
    auto end = std::chrono::steady_clock::now() + limit;
    while (!done()) {
      if (std::chrono::steady_clock::now() > end) return false;
      frame(dt);
      if (pace.count() > 0) std::this_thread::sleep_for(pace);
    }
    return true;
  }

  // Frames of no length, 1 ms of real time apart, until done() holds: loopback I/O and the web
  // requests advance while virtual time stands still, so no time-out can run out meanwhile.
  // False when `limit` of real time ran out first.
  bool holdUntil(const std::function<bool()>& done, std::chrono::milliseconds limit = std::chrono::seconds(60)) {
    auto end = std::chrono::steady_clock::now() + limit;
    while (!done()) {
      if (std::chrono::steady_clock::now() > end) return false;
      frame(0);
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
  }

  // Frames of dt until `seconds` of virtual time have passed.
  void runFor(float seconds, float dt = 0.1f, std::chrono::milliseconds pace = std::chrono::milliseconds(1)) {
    double end = m_world->time() + seconds - 1e-6;
    while (m_world->time() < end) {
      frame(dt);
      if (pace.count() > 0) std::this_thread::sleep_for(pace);
    }
  }

 private:
  ScopedWebLimits m_patient{ScopedWebLimits::patient()};
  std::shared_ptr<engine::VirtualClock> m_clock;
  std::unique_ptr<engine::World> m_world;
};

}  // namespace harbor::testing
