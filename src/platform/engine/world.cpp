#include "platform/engine/world.h"

#include <algorithm>

#include "platform/engine/console_log.h"
#include "platform/engine/gui.h"
#include "platform/engine/input.h"
#include "platform/engine/main_thread.h"
#include "platform/engine/traced_error.h"

namespace harbor::engine {

// One started routine. `top` is the body being stepped; `parents` the bodies waiting for it
// (nested waits). Held by the scheduler container it waits in; handles are weak.
struct RoutineState {
  enum class Where { None, Stepping, Due, NextFrame, Polled, Scaled, Real };
  Ref<Component> owner;
  std::shared_ptr<RoutineBody> top;
  std::vector<std::shared_ptr<RoutineBody>> parents;
  bool done = false;
  Where where = Where::None;
  uint64_t seq = 0;
  uint64_t readyFrame = 0;
  Wait::Kind waitKind = Wait::Kind::NextFrame;
  RoutineHandle awaited;
  std::shared_ptr<AsyncOperation> operation;
  size_t slot = 0;  // index in World::m_states
};

bool RoutineHandle::done() const {
  auto state = m_state.lock();
  return !state || state->done;
}

namespace {

// Live worlds, oldest first; the newest is current.
std::vector<World*> g_worlds;
// Waits compare against accumulated floating time; this slack keeps a sum such as ten steps of
// 0.1 s from missing a 1 s deadline by one ulp.
constexpr double kTimeSlack = 1e-7;

}  // namespace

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
  while (!m_objects.empty()) {
    SceneObject* root = m_objects.front().get();
    while (root->transform().parent()) root = &root->transform().parent()->sceneObject();
    destroyObjectNow(*root);
  }
  m_pendingDestroy.clear();
  m_nextFrame.clear();
  m_polled.clear();
  m_scaled.clear();
  m_real.clear();
  m_due.clear();
  m_states.clear();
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
  m_deltaTime = dt * m_timeScale;
  m_unscaledTime += dt;
  m_time += m_deltaTime;

  runMainThreadQueue();
  forEachComponent([](Component& c) {
    if (!c.m_started && c.isActiveAndEnabled()) {
      c.m_started = true;
      c.callHook(&Component::start, "start");
    }
  });
  forEachComponent([](Component& c) {
    if (c.m_started && c.isActiveAndEnabled()) c.callHook(&Component::update, "update");
  });
  runRoutines();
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
  auto children = o.transform().children();
  for (Transform* child : children) destroyObjectNow(child->sceneObject());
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
  while (!m_pendingDestroy.empty()) {
    auto pending = std::move(m_pendingDestroy);
    m_pendingDestroy.clear();
    for (auto& ref : pending)
      if (Object* o = ref.get()) destroyNow(*o);
  }
}

// ---- routines

void World::TimerHeap::push(Timed t) {
  size_t i = m_items.size();
  m_items.push_back(t);
  while (i > 0) {
    size_t parent = (i - 1) / 4;
    if (m_items[parent].at <= t.at) break;
    m_items[i] = m_items[parent];
    i = parent;
  }
  m_items[i] = t;
}

void World::TimerHeap::pop() {
  m_items.front() = m_items.back();
  m_items.pop_back();
  if (!m_items.empty()) siftDown(0);
}

void World::TimerHeap::siftDown(size_t i) {
  const size_t n = m_items.size();
  Timed t = m_items[i];
  for (;;) {
    size_t first = 4 * i + 1;
    if (first >= n) break;
    size_t best = first;
    size_t last = std::min(first + 4, n);
    for (size_t c = first + 1; c < last; ++c)
      if (m_items[c].at < m_items[best].at) best = c;
    if (t.at <= m_items[best].at) break;
    m_items[i] = m_items[best];
    i = best;
  }
  m_items[i] = t;
}

template <class Drop>
void World::TimerHeap::removeIf(Drop drop) {
  std::erase_if(m_items, drop);
  for (size_t i = m_items.size() / 4 + 1; i-- > 0;)
    if (i < m_items.size()) siftDown(i);
}

RoutineHandle World::startRoutine(Component& owner, std::shared_ptr<RoutineBody> body) {
  if (!body) return {};
  if (!owner.alive() || !owner.sceneObject().activeInHierarchy()) {
    ConsoleLog::error("Failed to start a routine on '" + owner.sceneObject().name() +
                      "': its scene object is inactive.");
    return {};
  }
  auto state = std::make_shared<RoutineState>();
  state->owner = Ref<Component>(&owner);
  state->top = std::move(body);
  state->slot = m_states.size();
  m_states.push_back(state);
  ++m_liveRoutines;
  auto& owned = owner.m_routines;
  if (owned.size() >= 16 && owned.size() == owned.capacity())
    std::erase_if(owned, [](const std::weak_ptr<RoutineState>& w) { return RoutineHandle(w).done(); });
  owned.push_back(state);
  RoutineHandle handle(state);
  advance(state.get());
  return handle;
}

void World::stopRoutine(const RoutineHandle& handle) {
  if (auto state = handle.state().lock()) end(*state);
}

void World::end(RoutineState& state) {
  if (state.done) return;
  state.done = true;
  --m_liveRoutines;
  switch (state.where) {
    case RoutineState::Where::Stepping:
      return;  // advance releases the bodies once the step has returned
    case RoutineState::Where::Scaled: ++m_deadScaled; break;
    case RoutineState::Where::Real: ++m_deadReal; break;
    default: break;
  }
  // Release the bodies now: whatever they captured goes with them.
  state.top.reset();
  state.parents.clear();
  state.awaited = {};
  state.operation.reset();
  if (state.where == RoutineState::Where::None) release(&state);
}

// Forgets an ended state that no container points at any more.
void World::release(RoutineState* state) {
  size_t slot = state->slot;
  if (slot >= m_states.size() || m_states[slot].get() != state) return;
  if (slot + 1 != m_states.size()) {
    m_states[slot] = std::move(m_states.back());
    m_states[slot]->slot = slot;
  }
  m_states.pop_back();
}

void World::advance(RoutineState* state) {
  state->where = RoutineState::Where::Stepping;
  for (;;) {
    Component* owner = state->owner.get();
    if (!owner || !owner->sceneObject().activeInHierarchy()) end(*state);
    if (state->done) break;
    RoutineBody* body = state->top.get();
    bool more = false;
    try {
      more = body->step();
    } catch (...) {
      ConsoleLog::error(describeCurrentException());
      end(*state);
      break;
    }
    if (state->done) break;  // stopped by its own step
    if (!more) {
      if (state->parents.empty()) {
        end(*state);
        break;
      }
      state->top = std::move(state->parents.back());
      state->parents.pop_back();
      continue;  // the waiting parent resumes at once
    }
    const Wait& wait = body->current();
    if (wait.kind == Wait::Kind::Nested && wait.nested) {
      state->parents.push_back(std::move(state->top));
      state->top = wait.nested;
      continue;  // a nested routine takes its first step at once
    }
    schedule(state, wait);
    return;
  }
  state->where = RoutineState::Where::None;
  state->top.reset();
  state->parents.clear();
  state->awaited = {};
  state->operation.reset();
  release(state);
}

void World::schedule(RoutineState* state, const Wait& wait) {
  state->seq = ++m_waitSeq;
  state->readyFrame = m_frameCount + 1;
  state->waitKind = wait.kind;
  switch (wait.kind) {
    case Wait::Kind::Seconds:
      state->where = RoutineState::Where::Scaled;
      m_scaled.push({m_time + wait.seconds, state});
      return;
    case Wait::Kind::RealSeconds:
      state->where = RoutineState::Where::Real;
      m_real.push({realtimeSinceStartup() + wait.seconds, state});
      return;
    case Wait::Kind::Started:
      state->where = RoutineState::Where::Polled;
      state->awaited = wait.started;
      m_polled.push_back(state);
      return;
    case Wait::Kind::Async:
      if (wait.operation) {
        state->where = RoutineState::Where::Polled;
        state->operation = wait.operation;
        m_polled.push_back(state);
        return;
      }
      break;
    case Wait::Kind::NextFrame:
    case Wait::Kind::Nested:
      break;
  }
  state->waitKind = Wait::Kind::NextFrame;
  state->where = RoutineState::Where::NextFrame;
  m_nextFrame.push_back(state);
}

void World::collectDue(TimerHeap& heap, size_t& dead, double now) {
  // Entries due by time but yielded this very frame wait for the next one.
  std::vector<Timed> notYet;
  while (!heap.empty() && heap.top().at <= now + kTimeSlack) {
    Timed entry = heap.top();
    heap.pop();
    RoutineState* s = entry.state;
    if (s->done) {
      --dead;
      s->where = RoutineState::Where::None;
      release(s);
      continue;
    }
    if (s->readyFrame > m_frameCount) {
      notYet.push_back(entry);
      continue;
    }
    s->where = RoutineState::Where::Due;
    m_due.push_back(s);
  }
  for (const auto& entry : notYet) heap.push(entry);
  if (dead > 1024 && dead * 2 > heap.size()) {
    std::vector<RoutineState*> ended;
    heap.removeIf([&](const Timed& t) {
      if (!t.state->done) return false;
      ended.push_back(t.state);
      return true;
    });
    for (RoutineState* s : ended) {
      s->where = RoutineState::Where::None;
      release(s);
    }
    dead = 0;
  }
}

void World::runRoutines() {
  m_due.clear();
  if (!m_nextFrame.empty()) {
    auto waiting = std::move(m_nextFrame);
    m_nextFrame.clear();
    for (RoutineState* s : waiting) {
      if (s->done) {
        s->where = RoutineState::Where::None;
        release(s);
      } else if (s->readyFrame > m_frameCount) {
        m_nextFrame.push_back(s);
      } else {
        s->where = RoutineState::Where::Due;
        m_due.push_back(s);
      }
    }
  }
  if (!m_polled.empty()) {
    size_t keep = 0;
    for (size_t i = 0; i < m_polled.size(); ++i) {
      RoutineState* s = m_polled[i];
      if (s->done) {
        s->where = RoutineState::Where::None;
        release(s);
        continue;
      }
      bool ready = s->waitKind == Wait::Kind::Async ? s->operation->isDone() : s->awaited.done();
      if (ready && s->readyFrame <= m_frameCount) {
        s->where = RoutineState::Where::Due;
        s->awaited = {};
        s->operation.reset();
        m_due.push_back(s);
      } else {
        m_polled[keep++] = s;
      }
    }
    m_polled.resize(keep);
  }
  collectDue(m_scaled, m_deadScaled, m_time);
  collectDue(m_real, m_deadReal, realtimeSinceStartup());
  // Resume in the order the waits were yielded. A routine ended by an earlier one in this
  // list is released here instead.
  std::sort(m_due.begin(), m_due.end(), [](const RoutineState* a, const RoutineState* b) { return a->seq < b->seq; });
  auto due = std::move(m_due);
  m_due.clear();
  for (RoutineState* s : due) {
    if (s->done) {
      s->where = RoutineState::Where::None;
      release(s);
    } else {
      advance(s);
    }
  }
  if (m_due.capacity() < due.capacity()) {
    due.clear();
    m_due.swap(due);
  }
}

// ---- Time

double Time::time() { return World::current() ? World::current()->time() : 0.0; }
double Time::unscaledTime() { return World::current() ? World::current()->unscaledTime() : 0.0; }
float Time::deltaTime() { return World::current() ? World::current()->deltaTime() : 0.0f; }
float Time::unscaledDeltaTime() { return World::current() ? World::current()->unscaledDeltaTime() : 0.0f; }
float Time::timeScale() { return World::current() ? World::current()->timeScale() : 1.0f; }
void Time::setTimeScale(float scale) {
  if (World::current()) World::current()->setTimeScale(scale);
}
uint64_t Time::frameCount() { return World::current() ? World::current()->frameCount() : 0; }
float Time::realtimeSinceStartup() {
  return World::current() ? static_cast<float>(World::current()->realtimeSinceStartup()) : 0.0f;
}

}  // namespace harbor::engine
