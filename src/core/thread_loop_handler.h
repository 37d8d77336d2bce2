#pragma once
// A thread that calls one callback over and over with a fixed sleep after each call (the network
// send loop). Start and Stop from the controlling thread; SetParam and IsRunning from any thread.
// A callback that throws is logged and the loop goes on.

#include <any>
#include <atomic>
#include <functional>
#include <memory>

namespace harbor {

class ThreadLoopHandler {
 public:
  using Action = std::function<void(const std::any&)>;

  ThreadLoopHandler(Action action, int sleepSpace);
  ~ThreadLoopHandler();  // stops the loop and leaves the list
  ThreadLoopHandler(const ThreadLoopHandler&) = delete;
  ThreadLoopHandler& operator=(const ThreadLoopHandler&) = delete;

  void Start();
  // Ends the loop after its current call (cutting the sleep short) and waits for it.
  void Stop();
  // The object passed to every later call of the action.
  void SetParam(std::any param);
  bool IsRunning() const;
  int sleepTime() const;

  // Stops every loop thread and empties the list.
  static void StopAll();

  struct Core;

 private:
  std::shared_ptr<Core> m_core;
};

}  // namespace harbor
