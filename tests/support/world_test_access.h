#pragma once
// Test access to a world's routine scheduler.

#include "platform/engine/world.h"

namespace harbor::engine {

struct WorldTestAccess {
  static bool verifyRoutines(const World& world) { return world.m_routines.Verify(); }
};

}  // namespace harbor::engine
