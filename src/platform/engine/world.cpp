/*
 * Runs a scene frame by frame and takes its objects apart. step() updates the time values, then
 * makes one pass over the components per hook; each pass walks a snapshot from forEachComponent,
 * so hooks may create or destroy objects meanwhile. Destruction runs the closing hooks and moves
 * ownership from the live lists to m_graveyard, which step() empties last. Time reads the newest
 * entry of g_worlds.
 */
#include "platform/engine/world.h"

#include <algorithm>

#include "platform/engine/console_log.h"
#include "platform/engine/gui.h"
#include "platform/engine/input.h"
#include "platform/engine/main_thread.h"
#include "platform/engine/traced_error.h"

namespace harbor::engine {

namespace {

// Live worlds, oldest first; the newest is current.
std::vector<World*> g_worlds;

}  // namespace

// A null clock falls back to a real one. m_clock must stay declared before the two clock times,
// since members are initialised in declaration order and both times read it.
World::World(std::shared_ptr<Clock> clock)
    : m_clock(clock ? std::move(clock) : std::make_shared<RealClock>()),
      m_startClock(m_clock->now()),
      m_lastFrameClock(m_startClock) {
  g_worlds.push_back(this);
  setMainThread();
}

World::~World() {
  // No longer current: hooks run by the teardown cannot add objects to a world going away.
  std::erase(g_worlds, this);
  // One destruction can remove several entries, so the loop starts again from the front rather
  // than keep an iterator. The front object may be a child, hence the climb to its root.
  while (!m_objects.empty()) {
    SceneObject* root = m_objects.front().get();
    while (root->transform().parent()) root = &root->transform().parent()->sceneObject();
    destroyObjectNow(*root);
  }
  m_pendingDestroy.clear();
  m_routines.clear();
  m_graveyard.clear();
}

World* World::current() { return g_worlds.empty() ? nullptr : g_worlds.back(); }

Ref<SceneObject> World::createObject(std::string name) {
  m_objects.push_back(std::unique_ptr<SceneObject>(new SceneObject(*this, std::move(name))));
  return Ref<SceneObject>(m_objects.back().get());
}

std::vector<SceneObject*> World::roots() const {
  std::vector<SceneObject*> out;
  for (const auto& o : m_objects)
    if (!o->transform().parent()) out.push_back(o.get());
  return out;
}

// Inactive objects count too; among duplicate names the earliest created wins, as m_objects keeps
// creation order.
SceneObject* World::find(const std::string& name) const {
  for (const auto& o : m_objects)
    if (o->name() == name) return o.get();
  return nullptr;
}

void World::loadScene() {
  for (SceneObject* root : roots())
    if (root->alive() && !root->survivesSceneLoad()) destroyObjectNow(*root);
}

void World::stepRealTime() {
  double now = m_clock->now();
  float dt = static_cast<float>(now - m_lastFrameClock);
  step(dt < 0 ? 0 : dt);
}

void World::step(float dt) {
  if (dt < 0) dt = 0;
  ++m_frameCount;
  m_lastFrameClock = m_clock->now();
  m_unscaledDeltaTime = dt;
  // With dt 0.02 and a time scale of 0.5, game time moves by 0.01 and unscaled time by 0.02.
  m_deltaTime = dt * m_timeScale;
  m_unscaledTime += dt;
  m_time += m_deltaTime;

  runMainThreadQueue();
  forEachComponent([](Component& c) {
    if (!c.m_started && c.isActiveAndEnabled()) {
      // Set before the hook, so a nested pass cannot start the component twice. One that is
      // inactive now stays pending and is tried again next frame.
      c.m_started = true;
      c.callHook(&Component::start, "start");
    }
  });
  m_physics.advance(m_deltaTime);
  forEachComponent([](Component& c) {
    if (c.m_started && c.isActiveAndEnabled()) c.callHook(&Component::update, "update");
  });
  m_routines.run();
  forEachComponent([](Component& c) {
    if (c.m_started && c.isActiveAndEnabled()) c.callHook(&Component::lateUpdate, "lateUpdate");
  });
  Gui::beginPass();
  forEachComponent([](Component& c) {
    if (c.isActiveAndEnabled()) c.callHook(&Component::onGUI, "onGUI");
  });
  Gui::endPass();
  runDeferredDestroys();
  m_graveyard.clear();
  Input::endFrame();
}

void World::forEachComponent(const std::function<void(Component&)>& fn) {
  // A snapshot, as hooks may create or destroy objects and components. Plain pointers are safe:
  // whatever is destroyed during the frame stays in the graveyard until the frame has ended.
  std::vector<Component*> snapshot;
  // Borrows the buffer to avoid an allocation per pass. A nested call finds m_scratch empty and
  // fills its own vector; the larger buffer is kept at the end.
  snapshot.swap(m_scratch);
  snapshot.clear();
  for (const auto& o : m_objects)
    if (o->activeInHierarchy())
      for (const auto& c : o->components())
        if (c.get() != &o->transform()) snapshot.push_back(c.get());
  for (Component* c : snapshot)
    if (c->alive()) fn(*c);
  snapshot.clear();
  if (m_scratch.capacity() < snapshot.capacity()) m_scratch.swap(snapshot);
}

// ---- destruction

void World::destroyNow(Object& object) {
  if (auto* so = dynamic_cast<SceneObject*>(&object)) {
    destroyObjectNow(*so);
  } else if (auto* c = dynamic_cast<Component*>(&object)) {
    if (c == &c->sceneObject().transform()) {
      ConsoleLog::error("Failed to destroy the transform of '" + c->sceneObject().name() +
                        "': destroy its scene object instead.");
      return;
    }
    destroyComponentNow(*c);
  }
}

void World::destroyComponentNow(Component& c) {
  if (!c.alive()) return;
  c.m_destroying = true;
  if (c.m_enableNotified) {
    c.m_enableNotified = false;
    c.callHook(&Component::onDisable, "onDisable");
  }
  c.stopAllRoutines();
  if (c.m_awoken) c.callHook(&Component::onDestroy, "onDestroy");
  c.stopAllRoutines();  // in case onDestroy started one
  c.markDead();
  auto& list = c.m_object->m_components;
  for (auto it = list.begin(); it != list.end(); ++it) {
    if (it->get() == &c) {
      m_graveyard.push_back(std::move(*it));
      list.erase(it);
      break;
    }
  }
}

void World::destroyObjectNow(SceneObject& o) {
  if (!o.alive()) return;
  o.m_destroying = true;
  // A copy, because each child detaches from this transform as it is destroyed.
  auto children = o.transform().children();
  for (Transform* child : children) destroyObjectNow(child->sceneObject());
  // Runs from the last component down to index 1, leaving the transform at index 0 for the steps
  // below: with four components it visits 3, 2, 1. A hook may shorten the list meanwhile, so the
  // index is checked again.
  for (size_t i = o.m_components.size(); i-- > 1;) {
    if (i >= o.m_components.size()) continue;
    destroyComponentNow(*o.m_components[i]);
  }
  o.transform().detach();
  o.transform().markDead();
  o.markDead();
  for (auto it = m_objects.begin(); it != m_objects.end(); ++it) {
    if (it->get() == &o) {
      m_graveyard.push_back(std::move(*it));
      m_objects.erase(it);
      break;
    }
  }
}

void World::runDeferredDestroys() {
  // Hooks run here may queue further destroys; the loop takes batches until none is left, so those
  // also happen in this frame.
  while (!m_pendingDestroy.empty()) {
    auto pending = std::move(m_pendingDestroy);
    m_pendingDestroy.clear();
    for (auto& ref : pending)
      if (Object* o = ref.get()) destroyNow(*o);
  }
}

// ---- Time

double Time::time() { return World::current() ? World::current()->time() : 0.0; }
double Time::unscaledTime() { return World::current() ? World::current()->unscaledTime() : 0.0; }
float Time::deltaTime() { return World::current() ? World::current()->deltaTime() : 0.0f; }
float Time::unscaledDeltaTime() { return World::current() ? World::current()->unscaledDeltaTime() : 0.0f; }
// Without a world the scale reads 1, normal speed, and setting it does nothing.
float Time::timeScale() { return World::current() ? World::current()->timeScale() : 1.0f; }
void Time::setTimeScale(float scale) {
  if (World::current()) World::current()->setTimeScale(scale);
}
uint64_t Time::frameCount() { return World::current() ? World::current()->frameCount() : 0; }
float Time::realtimeSinceStartup() {
  return World::current() ? static_cast<float>(World::current()->realtimeSinceStartup()) : 0.0f;
}

}  // namespace harbor::engine
