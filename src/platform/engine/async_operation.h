#pragma once
// An operation that completes over several frames (bundle load, web request) and that a
// routine can wait on. Implementations set done and progress; routines poll them once a frame
// on the main thread. ManualAsyncOperation may be completed from any thread.

#include <atomic>

namespace harbor::engine {

class AsyncOperation {
 public:
  virtual ~AsyncOperation() = default;
  virtual bool isDone() const = 0;
  // 0..1; 1 once done.
  virtual float progress() const = 0;
};

// An operation completed by whoever owns it; handy for loaders and tests.
class ManualAsyncOperation : public AsyncOperation {
 public:
  bool isDone() const override { return m_done.load(std::memory_order_acquire); }
  float progress() const override { return isDone() ? 1.0f : m_progress.load(std::memory_order_relaxed); }
  void setProgress(float p) { m_progress.store(p, std::memory_order_relaxed); }
  void complete() { m_done.store(true, std::memory_order_release); }

 private:
  std::atomic<bool> m_done{false};
  std::atomic<float> m_progress{0.0f};
};

}  // namespace harbor::engine
