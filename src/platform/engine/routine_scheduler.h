#pragma once
// The routine scheduler of a world: starts, steps and ends the routines of its components, and
// keeps every wait in the container that wakes it (next frame, polled, a timer heap per clock).
// Owned by World, main thread only; it reads the world's frame count, game time and real time.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/engine/routine.h"

namespace harbor::engine {

class Component;
class World;

// A wait on a clock: due once the clock reaches `at`.
struct Timed {
  double at;
  RoutineState* state;
};

// A 4-ary min-heap on `at`: shallower than a binary heap, and a node's children share cache
// lines. Ties come out in any order; due routines are sorted by yield order anyway.
//
//   index:    0 | 1 2 3 4 | 5..8  9..12 ...      children of i: 4i+1 .. 4i+4
class TimerHeap {
 public:
  bool empty() const { return m_items.empty(); }
  size_t size() const { return m_items.size(); }
  const Timed& top() const { return m_items.front(); }
  void push(Timed t);
  void pop();
  // Drops every entry for which drop(entry) holds.
  template <class Drop>
  void removeIf(Drop drop);
  void clear() { m_items.clear(); }
  // No entry is due before its parent.
  bool Verify() const;

 private:
  void siftDown(size_t i);
  std::vector<Timed> m_items;
};

template <class Drop>
void TimerHeap::removeIf(Drop drop) {
  std::erase_if(m_items, drop);
  for (size_t i = m_items.size() / 4 + 1; i-- > 0;)
    if (i < m_items.size()) siftDown(i);
}

class RoutineScheduler {
 public:
  explicit RoutineScheduler(const World& world) : m_world(world) {}
  ~RoutineScheduler();
  RoutineScheduler(const RoutineScheduler&) = delete;
  RoutineScheduler& operator=(const RoutineScheduler&) = delete;

  // Takes the first step inside the call.
  RoutineHandle start(Component& owner, std::shared_ptr<RoutineBody> body);
  void stop(const RoutineHandle& handle);
  // Resumes, in yield order, every routine whose wait is over this frame.
  void run();
  // Routines currently scheduled (not ended).
  size_t live() const { return m_live; }
  // Drops every routine without stepping it (the world is going away).
  void clear();

  // Every state sits at its own slot, each live one in exactly the container its `where` names,
  // the dead counts match the ended states left in the heaps, and the heaps are heaps.
  bool Verify() const;

 private:
  void advance(RoutineState* state);
  void schedule(RoutineState* state, const Wait& wait);
  void end(RoutineState& state);
  // An ended state leaves its container: its bodies go, and its slot unless something still
  // points at it.
  void retire(RoutineState* state);
  void release(RoutineState* state);
  void collectDue(TimerHeap& heap, size_t& dead, double now);

  const World& m_world;
  uint64_t m_waitSeq = 0;
  size_t m_live = 0;
  // Owns every routine state until it has ended and no wait container points at it any more;
  // the containers hold plain pointers.
  std::vector<std::shared_ptr<RoutineState>> m_states;
  std::vector<RoutineState*> m_nextFrame;
  std::vector<RoutineState*> m_polled;  // waiting on a routine or an operation
  TimerHeap m_scaled;
  TimerHeap m_real;
  size_t m_deadScaled = 0;  // ended routines still in the heaps
  size_t m_deadReal = 0;
  std::vector<RoutineState*> m_due;
};

}  // namespace harbor::engine
