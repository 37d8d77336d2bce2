/*
 * Steps started routines and parks them between steps. start() runs the first step through
 * advance(), which goes down into nested bodies and back up to their parents until one yields a
 * wait that schedule() can park in the next-frame list, the polled list or one of two timer heaps.
 * run() gathers the parked states that are ready and advances them in the order of their waits.
 * m_states owns the states while the containers hold raw pointers, so a state that ends while
 * parked drops its bodies at once but is released only when its container lets go of it.
 */
#include "platform/engine/routine_scheduler.h"

#include <algorithm>

#include "platform/engine/component.h"
#include "platform/engine/console_log.h"
#include "platform/engine/scene_object.h"
#include "platform/engine/traced_error.h"
#include "platform/engine/world.h"

namespace harbor::engine {

// One started routine. `top` is the body being stepped; `parents` the bodies waiting for it
// (nested waits). Held by the scheduler container it waits in; handles are weak.
struct RoutineState {
  // Tells end() which container, if any, still points at this state, and so whether it can be
  // released now.
  enum class Where { None, Stepping, Due, NextFrame, Polled, Scaled, Real };
  Ref<Component> owner;
  std::shared_ptr<RoutineBody> top;
  std::vector<std::shared_ptr<RoutineBody>> parents;
  bool done = false;
  Where where = Where::None;
  // Number of the latest wait; run() sorts by it.
  uint64_t seq = 0;
  // First frame in which the routine may resume, one after the yield, so even a wait of 0 seconds
  // does not end in its own frame.
  uint64_t readyFrame = 0;
  Wait::Kind waitKind = Wait::Kind::NextFrame;
  RoutineHandle awaited;
  std::shared_ptr<AsyncOperation> operation;
  size_t slot = 0;  // index in RoutineScheduler::m_states
};

bool RoutineHandle::done() const {
  auto state = m_state.lock();
  return !state || state->done;
}

namespace {

// Waits compare against accumulated floating time; this slack keeps a sum such as ten steps of
// 0.1 s from missing a 1 s deadline by one ulp.
constexpr double kTimeSlack = 1e-7;

// Whatever the bodies captured goes with them.
void dropBodies(RoutineState& state) {
  state.top.reset();
  state.parents.clear();
  state.awaited = {};
  state.operation.reset();
}

}  // namespace

// ---- the timer heap

void TimerHeap::push(Timed t) {
  size_t i = m_items.size();
  m_items.push_back(t);
  // The children of i sit at 4i + 1 to 4i + 4, so the parent of 5 is (5 - 1) / 4 = 1. Later
  // parents move down into the gap and t is written once, at its final place.
  while (i > 0) {
    size_t parent = (i - 1) / 4;
    if (m_items[parent].at <= t.at) break;
    m_items[i] = m_items[parent];
    i = parent;
  }
  m_items[i] = t;
}

void TimerHeap::pop() {
  // Needs a non-empty heap. The last entry takes the root and then sinks to its place.
  m_items.front() = m_items.back();
  m_items.pop_back();
  if (!m_items.empty()) siftDown(0);
}

void TimerHeap::siftDown(size_t i) {
  const size_t n = m_items.size();
  Timed t = m_items[i];
  for (;;) {
    size_t first = 4 * i + 1;
    if (first >= n) break;
    size_t best = first;
    // The last group may be short: with n = 7, node 1 has only children 5 and 6.
    size_t last = std::min(first + 4, n);
    for (size_t c = first + 1; c < last; ++c)
      if (m_items[c].at < m_items[best].at) best = c;
    if (t.at <= m_items[best].at) break;
    m_items[i] = m_items[best];
    i = best;
  }
  m_items[i] = t;
}

bool TimerHeap::Verify() const {
  for (size_t i = 1; i < m_items.size(); ++i)
    if (m_items[i].at < m_items[(i - 1) / 4].at) return false;
  return true;
}

// ---- the scheduler

RoutineScheduler::~RoutineScheduler() { clear(); }

void RoutineScheduler::clear() {
  // The raw pointers go before m_states gives up the states they point at.
  m_nextFrame.clear();
  m_polled.clear();
  m_scaled.clear();
  m_real.clear();
  m_due.clear();
  m_states.clear();
}

RoutineHandle RoutineScheduler::start(Component& owner, std::shared_ptr<RoutineBody> body) {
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
  ++m_live;
  auto& owned = owner.m_routines;
  // Ended routines are swept only when the list is full and about to grow, which spreads the cost
  // over many starts.
  if (owned.size() >= 16 && owned.size() == owned.capacity())
    std::erase_if(owned, [](const std::weak_ptr<RoutineState>& w) { return RoutineHandle(w).done(); });
  owned.push_back(state);
  // Made before the first step, because advance() may finish the routine and release its state;
  // the handle then reads as done.
  RoutineHandle handle(state);
  advance(state.get());
  return handle;
}

void RoutineScheduler::stop(const RoutineHandle& handle) {
  if (auto state = handle.state().lock()) end(*state);
}

void RoutineScheduler::end(RoutineState& state) {
  // A second end must not lower m_live or raise a dead count again.
  if (state.done) return;
  state.done = true;
  --m_live;
  switch (state.where) {
    case RoutineState::Where::Stepping:
      return;  // advance releases the bodies once the step has returned
    // An entry inside a heap is not removed here; it stays as a counted dead one until
    // collectDue() pops or sweeps it.
    case RoutineState::Where::Scaled: ++m_deadScaled; break;
    case RoutineState::Where::Real: ++m_deadReal; break;
    // The next-frame, polled and due lists need no count, as run() visits each of their entries
    // and retires the ended ones.
    default: break;
  }
  dropBodies(state);
  if (state.where == RoutineState::Where::None) release(&state);
}

void RoutineScheduler::retire(RoutineState* state) {
  // The caller must have taken the state out of its container already, and must not use the
  // pointer afterwards.
  state->where = RoutineState::Where::None;
  dropBodies(*state);
  release(state);
}

// Forgets an ended state that no container points at any more.
void RoutineScheduler::release(RoutineState* state) {
  size_t slot = state->slot;
  if (slot >= m_states.size() || m_states[slot].get() != state) return;
  // The last state moves into the freed slot and learns its new index, so removal needs no search
  // or shifting.
  if (slot + 1 != m_states.size()) {
    m_states[slot] = std::move(m_states.back());
    m_states[slot]->slot = slot;
  }
  m_states.pop_back();
}

void RoutineScheduler::advance(RoutineState* state) {
  // While this is set, end() leaves the bodies alone, so a routine that stops itself does not
  // destroy the body still running.
  state->where = RoutineState::Where::Stepping;
  // One call can take several steps: if A yields nested B and B finishes in its first step, A is
  // stepped again right here.
  for (;;) {
    Component* owner = state->owner.get();
    // Checked before each step, since the previous one may have destroyed or deactivated the
    // owner.
    if (!owner || !owner->sceneObject().activeInHierarchy()) end(*state);
    if (state->done) break;
    RoutineBody* body = state->top.get();
    bool more = false;
    try {
      more = body->step();
    } catch (...) {
      ConsoleLog::error(describeCurrentException());
      // A throw ends the whole chain; parents waiting on this body are not resumed.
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
      // wait refers into the body just moved; parents keeps that body alive, so wait.nested can
      // still be read.
      state->parents.push_back(std::move(state->top));
      state->top = wait.nested;
      continue;  // a nested routine takes its first step at once
    }
    schedule(state, wait);
    return;
  }
  retire(state);
}

void RoutineScheduler::schedule(RoutineState* state, const Wait& wait) {
  state->seq = ++m_waitSeq;
  state->readyFrame = m_world.frameCount() + 1;
  state->waitKind = wait.kind;
  switch (wait.kind) {
    case Wait::Kind::Seconds:
      state->where = RoutineState::Where::Scaled;
      m_scaled.push({m_world.time() + wait.seconds, state});
      return;
    case Wait::Kind::RealSeconds:
      state->where = RoutineState::Where::Real;
      m_real.push({m_world.realtimeSinceStartup() + wait.seconds, state});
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
  // Also reached by an async wait without an operation and a nested wait without a body, which
  // both become plain next-frame waits.
  state->waitKind = Wait::Kind::NextFrame;
  state->where = RoutineState::Where::NextFrame;
  m_nextFrame.push_back(state);
}

void RoutineScheduler::collectDue(TimerHeap& heap, size_t& dead, double now) {
  const uint64_t frame = m_world.frameCount();
  // Entries due by time but yielded this very frame wait for the next one.
  std::vector<Timed> notYet;
  while (!heap.empty() && heap.top().at <= now + kTimeSlack) {
    Timed entry = heap.top();
    heap.pop();
    RoutineState* s = entry.state;
    if (s->done) {
      // dead is the counter belonging to this heap, so it falls with every ended entry popped.
      --dead;
      retire(s);
      continue;
    }
    if (s->readyFrame > frame) {
      notYet.push_back(entry);
      continue;
    }
    s->where = RoutineState::Where::Due;
    m_due.push_back(s);
  }
  // Pushed back only after the loop; inside it they would return to the top and be popped again
  // without end.
  for (const auto& entry : notYet) heap.push(entry);
  // Stopped long timers would otherwise stay until their deadline. The sweep waits until over half
  // the heap is dead: 1500 of 2500 qualifies, 1100 of 2500 does not.
  if (dead > 1024 && dead * 2 > heap.size()) {
    std::vector<RoutineState*> ended;
    heap.removeIf([&](const Timed& t) {
      if (!t.state->done) return false;
      ended.push_back(t.state);
      return true;
    });
    // Retired after the removal, when the heap no longer points at states about to be released.
    for (RoutineState* s : ended) retire(s);
    dead = 0;
  }
}

void RoutineScheduler::run() {
  const uint64_t frame = m_world.frameCount();
  m_due.clear();
  if (!m_nextFrame.empty()) {
    auto waiting = std::move(m_nextFrame);
    m_nextFrame.clear();
    for (RoutineState* s : waiting) {
      if (s->done) {
        retire(s);
      } else if (s->readyFrame > frame) {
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
        retire(s);
        continue;
      }
      // An empty awaited handle reads as done, so such a wait lasts just until the next frame.
      bool ready = s->waitKind == Wait::Kind::Async ? s->operation->isDone() : s->awaited.done();
      if (ready && s->readyFrame <= frame) {
        s->where = RoutineState::Where::Due;
        s->awaited = {};
        s->operation.reset();
        m_due.push_back(s);
      } else {
        // Closes the gaps in place, keeping the order of those still waiting.
        m_polled[keep++] = s;
      }
    }
    m_polled.resize(keep);
  }
  collectDue(m_scaled, m_deadScaled, m_world.time());
  collectDue(m_real, m_deadReal, m_world.realtimeSinceStartup());
  // Resume in the order the waits were yielded. A routine ended by an earlier one in this
  // list is retired here instead.
  std::sort(m_due.begin(), m_due.end(), [](const RoutineState* a, const RoutineState* b) { return a->seq < b->seq; });
  // Stepping works on a local list, so m_due is free while routines run.
  auto due = std::move(m_due);
  m_due.clear();
  for (RoutineState* s : due) {
    if (s->done) retire(s);
    else advance(s);
  }
  // Hands the emptied buffer back, so the next run can reuse its capacity.
  if (m_due.capacity() < due.capacity()) {
    due.clear();
    m_due.swap(due);
  }
}

bool RoutineScheduler::Verify() const {
  using Where = RoutineState::Where;
  // How many containers hold each slot. A state being stepped is in none of them, so a call from
  // inside a step returns false.
  std::vector<int> seen(m_states.size(), 0);
  size_t live = 0;
  for (size_t i = 0; i < m_states.size(); ++i) {
    if (!m_states[i] || m_states[i]->slot != i) return false;
    live += !m_states[i]->done;
  }
  if (live != m_live) return false;
  auto mark = [&](const RoutineState* s, Where where) {
    if (s->slot >= m_states.size() || m_states[s->slot].get() != s || s->where != where) return false;
    // Seeing a state a second time means two entries point at it, which fails the check.
    return ++seen[s->slot] == 1;
  };
  for (const RoutineState* s : m_nextFrame)
    if (!mark(s, Where::NextFrame)) return false;
  for (const RoutineState* s : m_polled)
    if (!mark(s, Where::Polled)) return false;
  auto heapHolds = [&](const TimerHeap& heap, Where where, size_t dead) {
    if (!heap.Verify()) return false;
    // Draining a copy visits each entry through top() and pop() and leaves the real heap
    // untouched.
    TimerHeap copy = heap;
    size_t ended = 0;
    for (; !copy.empty(); copy.pop()) {
      if (!mark(copy.top().state, where)) return false;
      ended += copy.top().state->done;
    }
    return ended == dead;
  };
  if (!heapHolds(m_scaled, Where::Scaled, m_deadScaled) || !heapHolds(m_real, Where::Real, m_deadReal)) return false;
  // Between frames every state waits in exactly one container.
  return std::all_of(seen.begin(), seen.end(), [](int n) { return n == 1; });
}

}  // namespace harbor::engine
