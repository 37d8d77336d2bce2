#pragma once
// The physics stand-in: colliders, the contacts and overlaps between them, and the fixed step.
// Nothing here moves bodies or detects anything: the caller reports that a contact or an
// overlap began and that it ended, and the world's fixed step reports that it lasts. Main
// thread only.
//
//   auto& a = rock->addComponent<engine::Collider>();
//   auto& b = crate->addComponent<engine::Collider>();
//   world.physics().beginContact(a, b);   // contactBegan on both objects' components, now
//   world.step(...)                       // each fixed step: physicsStep, then contactStays
//   world.physics().endContact(a, b);     // contactEnded on both, now
//
// Each side's components hear of the other side: a contact passes a Contact whose `other` is the
// other collider, an overlap passes the other collider itself (a trigger is a collider marked
// `isTrigger`; the overlap calls say which one is the trigger). Only components that are active
// and enabled hear; a hook that throws is logged and the others still run. Beginning a pair that
// lasts already, or ending one that does not last, does nothing. A pair whose collider is
// destroyed or deactivated is dropped at the next fixed step without an end.

#include <vector>

#include "platform/engine/component.h"
#include "platform/engine/ref.h"
#include "platform/engine/vec.h"

namespace harbor::engine {

class World;

class Collider : public Component {
 public:
  bool isTrigger = false;
};

// What one side of a contact is told.
struct Contact {
  Ref<Collider> other;    // the other side's collider
  Vec3 point;             // where the two touch (as reported)
  Vec3 relativeVelocity;  // the other side's velocity relative to this one (as reported)
};

class Physics {
 public:
  explicit Physics(World& world) : m_world(world) {}

  void beginContact(Collider& a, Collider& b, Vec3 point = {}, Vec3 relativeVelocity = {});
  void endContact(Collider& a, Collider& b);
  void beginOverlap(Collider& trigger, Collider& other);
  void endOverlap(Collider& trigger, Collider& other);

  // Pairs that last now (contacts and overlaps).
  size_t lasting() const { return m_pairs.size(); }

  // Seconds of game time per fixed step (default 0.02); a value <= 0 or not finite is refused.
  float fixedDeltaTime() const { return m_fixedDeltaTime; }
  void setFixedDeltaTime(float seconds);
  // At most this much game time is stepped in one frame (default 1/3 s): a long stall does not
  // turn into a burst of steps.
  float maximumDeltaTime() const { return m_maximumDeltaTime; }
  void setMaximumDeltaTime(float seconds);

 private:
  friend class World;
  struct Pair {
    Ref<Collider> a, b;  // for an overlap, a is the trigger
    bool overlap = false;
    Vec3 point, relativeVelocity;
  };
  enum class Phase { Began, Stays, Ended };

  // Runs the fixed steps that `deltaTime` of game time brings.
  void advance(float deltaTime);
  void step();
  void begin(Pair pair);
  void end(Collider& a, Collider& b, bool overlap);
  Pair* findPair(const Collider& a, const Collider& b, bool overlap);
  void report(const Pair& pair, Phase phase);

  World& m_world;
  std::vector<Pair> m_pairs;
  float m_fixedDeltaTime = 0.02f;
  float m_maximumDeltaTime = 1.0f / 3.0f;
  double m_pending = 0;  // game time not yet stepped
};

}  // namespace harbor::engine
