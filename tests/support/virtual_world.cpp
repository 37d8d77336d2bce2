/*
 * Drives a world frame by frame on a clock that it shares with it.
 */
#include "support/virtual_world.h"

#include "platform/engine/application.h"
#include "platform/engine/gui.h"
#include "platform/engine/input.h"

namespace harbor::testing {

VirtualWorld::VirtualWorld() : m_clock(std::make_shared<engine::VirtualClock>()) {
  engine::Input::reset();
  engine::Gui::reset();
  engine::Application::setPlaying(true);
  m_world = std::make_unique<engine::World>(m_clock);
}

VirtualWorld::~VirtualWorld() {
  // The world is torn down while the application still counts as playing.
  m_world.reset();
  engine::Application::setPlaying(false);
}

void VirtualWorld::step(float dt) {
  // The clock moves first, so the frame already sees its new time.
  m_clock->advance(dt);
  m_world->step(dt);
}

void VirtualWorld::steps(int frames, float dt) {
  for (int i = 0; i < frames; ++i) step(dt);
}

void VirtualWorld::stepFor(double seconds, float dt) {
  // The small slack keeps a rounding error in the summed frames from adding one more.
  double end = m_clock->now() + seconds - 1e-9;
  do step(dt);
  while (m_clock->now() < end);
}

bool VirtualWorld::stepUntil(const std::function<bool()>& pred, int maxFrames, float dt) {
  for (int i = 0; i < maxFrames; ++i) {
    if (pred()) return true;
    step(dt);
  }
  // Checks the result of the last frame too.
  return pred();
}

}  // namespace harbor::testing
