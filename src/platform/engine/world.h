#pragma once
// The world: every scene object, the frame loop and game time; its routines run on the
// RoutineScheduler it owns (routine_scheduler.h). Main thread only (the thread that creates it
// becomes the main thread).
//
// One frame, step(dt):
//   time advances (scaled by the time scale), main-thread queue drained, pending starts,
//   the fixed physics steps this frame's game time brings (physics.h), updates, routines whose wait ran out, late updates, GUI pass, deferred destroys.
// The most recently created world that is still alive is World::current(); SceneObject::create
// and the Time accessors use it.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/engine/clock.h"
#include "platform/engine/physics.h"
#include "platform/engine/ref.h"
#include "platform/engine/routine.h"
#include "platform/engine/routine_scheduler.h"
#include "platform/engine/scene_object.h"

namespace harbor::engine {

class World {
 public:
  explicit World(std::shared_ptr<Clock> clock = std::make_shared<RealClock>());
  ~World();
  World(const World&) = delete;
  World& operator=(const World&) = delete;

  static World* current();

  // One frame whose real duration is dt seconds (the clock is not touched: a virtual clock is
  // advanced by the caller, see tests' VirtualWorld).
  void step(float dt);
  // One frame measuring dt on the clock since the previous one (the executable's loop).
  void stepRealTime();

  Ref<SceneObject> createObject(std::string name = "New Object");
  // Live root objects, in creation order.
  std::vector<SceneObject*> roots() const;
  // First live object with this name, or nullptr.
  SceneObject* find(const std::string& name) const;
  // Destroys, now, every root object (with its hierarchy) that does not survive scene loads.
  void loadScene();

  // Time, as the frame loop sees it. Seconds.
  double time() const { return m_time; }
  double unscaledTime() const { return m_unscaledTime; }
  float deltaTime() const { return m_deltaTime; }
  float unscaledDeltaTime() const { return m_unscaledDeltaTime; }
  float timeScale() const { return m_timeScale; }
  void setTimeScale(float scale) { m_timeScale = scale < 0 ? 0 : scale; }
  uint64_t frameCount() const { return m_frameCount; }
  // Real seconds since this world was created, from the clock.
  double realtimeSinceStartup() const { return m_clock->now() - m_startClock; }
  Clock& clock() const { return *m_clock; }

  // Colliders' contacts and overlaps, and the fixed step.
  Physics& physics() { return m_physics; }

  // Routines. Components call these through startRoutine / stopRoutine.
  RoutineHandle startRoutine(Component& owner, std::shared_ptr<RoutineBody> body) {
    return m_routines.start(owner, std::move(body));
  }
  void stopRoutine(const RoutineHandle& handle) { m_routines.stop(handle); }
  // Routines currently scheduled (not ended).
  size_t liveRoutines() const { return m_routines.live(); }

 private:
  friend class SceneObject;
  friend class Physics;
  friend void destroy(Object*);
  friend void destroyImmediate(Object*);
  friend struct WorldTestAccess;
  void forEachComponent(const std::function<void(Component&)>& fn);
  void destroyNow(Object& object);
  void destroyObjectNow(SceneObject& object);
  void destroyComponentNow(Component& component);
  void runDeferredDestroys();

  std::shared_ptr<Clock> m_clock;
  double m_startClock;
  double m_lastFrameClock;

  double m_time = 0;
  double m_unscaledTime = 0;
  float m_deltaTime = 0;
  float m_unscaledDeltaTime = 0;
  float m_timeScale = 1;
  uint64_t m_frameCount = 0;

  std::vector<std::unique_ptr<SceneObject>> m_objects;
  std::vector<Ref<Object>> m_pendingDestroy;
  std::vector<std::unique_ptr<Object>> m_graveyard;
  std::vector<Component*> m_scratch;

  RoutineScheduler m_routines{*this};
  Physics m_physics{*this};
};

// The current world's clock, or zeros when there is no world.
struct Time {
  static double time();
  static double unscaledTime();
  static float deltaTime();
  static float unscaledDeltaTime();
  static float timeScale();
  static void setTimeScale(float scale);
  static uint64_t frameCount();
  // Single-precision seconds, as the engine reports it.
  static float realtimeSinceStartup();
};

}  // namespace harbor::engine
