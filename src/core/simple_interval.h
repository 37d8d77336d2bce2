#pragma once
// A repeating timer on the scheduler: runs an action every interval (scaled or real seconds, or
// every frame), optionally a limited number of times. Main thread only.
//
// A timer held through shared_ptr (every script-made one) is also held by its running task, so
// it keeps ticking after its owners let go, until Kill or its last counted run; one held by value
// stops when it is destroyed.

#include <cstdint>
#include <functional>
#include <memory>

namespace harbor {

class IntervalTick;

class SimpleInterval : public std::enable_shared_from_this<SimpleInterval> {
 public:
  explicit SimpleInterval(bool unscaled = false);
  ~SimpleInterval();
  SimpleInterval(const SimpleInterval&) = delete;
  SimpleInterval& operator=(const SimpleInterval&) = delete;

  // Runs runAction every intervalTime seconds from now (and once at once, not counted, when
  // doImmediately). A timer that is already running is stopped first.
  void DoAction(float intervalTime, std::function<void()> runAction, bool doImmediately);
  // The same, ending after `times` counted runs (0 or less: unlimited).
  void DoActionWithTimes(float intervalTime, std::function<void()> runAction, bool doImmediately, int times);
  // Every frame.
  void DoUpdate(std::function<void()> runAction, bool doImmediately);
  // Applies from the next wait.
  void ChangeInterval(float intervalTime);
  // Stops and clears the timer; nothing when it is not running.
  void Kill();
  bool IsRunning() const;

  int64_t coroutineId() const;
  float intervalTime() const;
  int times() const;
  int executedTimes() const;

 private:
  friend class IntervalTick;
  struct State;
  std::shared_ptr<State> m_state;  // shared with the ticking task, which holds it weakly
};

}  // namespace harbor
