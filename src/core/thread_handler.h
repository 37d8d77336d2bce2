#pragma once
// A worker thread with a lock-guarded job queue: one job per pass, then a fixed sleep.
// PushHandler, IsFree and IsRunning may be called from any thread; Start and Stop from the
// thread that controls the worker (Stop also from one of the worker's own jobs).
//
// Every handler is listed so that StopAll can stop every worker and loop thread together; a
// handler leaves the list when it is destroyed. A job that throws is logged and the worker goes on.

#include <any>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

namespace harbor {

class ThreadHandler {
 public:
  using Action = std::function<void(const std::any&)>;

  // One job: its action and the object passed to it.
  struct Handler {
    Action action;
    std::any param;
  };

  explicit ThreadHandler(int sleepSpace);
  ~ThreadHandler();  // stops the worker (running its leftover jobs) and leaves the list
  ThreadHandler(const ThreadHandler&) = delete;
  ThreadHandler& operator=(const ThreadHandler&) = delete;

  // Starts the worker unless it runs. The idle time-out is recorded only (callers pass 600000 or -1).
  // From one of its own jobs (leftover jobs included) it does nothing.
  void Start(std::int64_t freeAutoStopTimeout);
  // Queues a job; a null action is ignored.
  void PushHandler(Action action, std::any param = {});
  void PushHandler(std::function<void()> job);
  // Ends the worker after its current pass, then runs every job still queued on this thread:
  // those the worker had taken over first, then the incoming ones. From one of the worker's own
  // jobs it only ends the loop; the worker runs the leftovers itself as it exits. From a leftover
  // job it does nothing (the handler is stopping already).
  void Stop();
  bool IsRunning() const;
  // No job taken over by the worker is waiting or running. Jobs just pushed may not count yet.
  bool IsFree() const;
  int sleepTime() const;
  std::int64_t freeAutoStopTimeout() const;

  // Stops every running worker, empties the list, then stops every loop thread.
  static void StopAll();

  struct Core;  // the worker's state, shared with its thread

 private:
  std::shared_ptr<Core> m_core;
};

}  // namespace harbor
