#pragma once
// Resumable tasks ("routines") and the waits they yield. Main thread only.
//
// Stepping contract: a routine is stepped once inside the call that starts it, then again each
// time the wait it last yielded has run out. A step yields one wait (or finishes):
//   wait::nextFrame()         the next frame
//   wait::seconds(s)          s seconds of scaled game time (never earlier than the next frame)
//   wait::realSeconds(s)      s seconds of real time, unaffected by the time scale
//   wait::routine(body)       another routine, stepped at once and run to its end first
//   wait::until(handle)       a routine already started elsewhere, until it has ended
//   wait::async(op)           an asynchronous operation, until it is done
// A routine ends when it finishes, when it is stopped, or when its component or the component's
// scene object is destroyed or deactivated.
//
// Anything that can be stepped implements RoutineBody: C++20 coroutines (Routine, written with
// co_yield), script coroutines, plain C++ objects.

#include <coroutine>
#include <exception>
#include <memory>
#include <utility>

#include "platform/engine/async_operation.h"

namespace harbor::engine {

class RoutineBody;
struct RoutineState;

// Handle on a started routine. Weak: it does not keep the routine alive.
class RoutineHandle {
 public:
  RoutineHandle() = default;
  explicit RoutineHandle(std::weak_ptr<RoutineState> state) : m_state(std::move(state)) {}
  // True once the routine ended (finished, stopped, or its owner went away); also for an empty handle.
  bool done() const;
  explicit operator bool() const { return !done(); }
  const std::weak_ptr<RoutineState>& state() const { return m_state; }

 private:
  std::weak_ptr<RoutineState> m_state;
};

struct Wait {
  enum class Kind { NextFrame, Seconds, RealSeconds, Nested, Started, Async };
  Kind kind = Kind::NextFrame;
  float seconds = 0.0f;
  std::shared_ptr<RoutineBody> nested;
  RoutineHandle started;
  std::shared_ptr<AsyncOperation> operation;
};

namespace wait {
inline Wait nextFrame() { return {}; }
inline Wait seconds(float s) { return {Wait::Kind::Seconds, s, {}, {}, {}}; }
inline Wait realSeconds(float s) { return {Wait::Kind::RealSeconds, s, {}, {}, {}}; }
inline Wait routine(std::shared_ptr<RoutineBody> body) { return {Wait::Kind::Nested, 0.0f, std::move(body), {}, {}}; }
template <class Body>
  requires std::is_base_of_v<RoutineBody, Body>
Wait routine(Body body) { return routine(std::make_shared<Body>(std::move(body))); }
inline Wait until(RoutineHandle handle) { return {Wait::Kind::Started, 0.0f, {}, std::move(handle), {}}; }
inline Wait async(std::shared_ptr<AsyncOperation> op) { return {Wait::Kind::Async, 0.0f, {}, {}, std::move(op)}; }
}  // namespace wait

// One steppable task, shaped like an enumerator: step() advances to the next wait and returns
// false once the task has finished; current() is the wait the last step yielded (next frame
// before the first yield; after a finishing step, still the last one yielded).
class RoutineBody {
 public:
  virtual ~RoutineBody() = default;
  // May throw. After a throw, canContinue() says whether another step can make progress.
  virtual bool step() = 0;
  virtual const Wait& current() const = 0;
  // False once the body can never be stepped again: finished, or dead (a script coroutine that
  // raised). Plain host bodies that may recover keep the default.
  virtual bool canContinue() const { return true; }
};

// A C++20 coroutine as a routine body:
//   engine::Routine blink() { for (;;) { toggle(); co_yield wait::seconds(0.5f); } }
// An exception escaping the coroutine body is rethrown from the step that raised it; the
// coroutine is then finished (canContinue() false).
class Routine final : public RoutineBody {
 public:
  struct promise_type {
    Wait current;
    std::exception_ptr error;

    Routine get_return_object() { return Routine(std::coroutine_handle<promise_type>::from_promise(*this)); }
    std::suspend_always initial_suspend() noexcept { return {}; }
    std::suspend_always final_suspend() noexcept { return {}; }
    std::suspend_always yield_value(Wait w) {
      current = std::move(w);
      return {};
    }
    // co_yield child(): the same as co_yield wait::routine(child()).
    std::suspend_always yield_value(Routine nested) {
      current = wait::routine(std::move(nested));
      return {};
    }
    void return_void() {}
    void unhandled_exception() { error = std::current_exception(); }
  };

  Routine(Routine&& other) noexcept : m_handle(std::exchange(other.m_handle, {})) {}
  Routine& operator=(Routine&& other) noexcept {
    if (this != &other) {
      if (m_handle) m_handle.destroy();
      m_handle = std::exchange(other.m_handle, {});
    }
    return *this;
  }
  ~Routine() override {
    if (m_handle) m_handle.destroy();
  }

  bool step() override {
    if (!m_handle || m_handle.done()) return false;
    m_handle.resume();
    if (auto error = std::exchange(m_handle.promise().error, nullptr)) std::rethrow_exception(error);
    return !m_handle.done();
  }
  const Wait& current() const override { return m_handle ? m_handle.promise().current : kNone; }
  bool canContinue() const override { return m_handle && !m_handle.done(); }

 private:
  explicit Routine(std::coroutine_handle<promise_type> h) : m_handle(h) {}
  static inline const Wait kNone{};
  std::coroutine_handle<promise_type> m_handle;
};

}  // namespace harbor::engine
