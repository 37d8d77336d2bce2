#pragma once
// Where ABManager's record saves run. The game posts them to a worker thread, so a save never
// stalls a frame; tests post them to the inline form, so a save is finished when the call that
// asked for it returns. Post and Stop are called from the main thread only.

#include <functional>

#include "core/thread_handler.h"

namespace harbor {

class RecordWriter {
 public:
  virtual ~RecordWriter() = default;
  // Queues one save; saves run one at a time, in the order they were posted.
  virtual void Post(std::function<void()> job) = 0;
  // Runs every save still queued, then returns; later posts start the writer again.
  virtual void Stop() = 0;
};

// The worker thread form: a handler that sleeps 100 ms between saves.
class ThreadedRecordWriter final : public RecordWriter {
 public:
  void Post(std::function<void()> job) override {
    if (!m_handler.IsRunning()) m_handler.Start(600000);
    m_handler.PushHandler(std::move(job));
  }
  void Stop() override { m_handler.Stop(); }

 private:
  ThreadHandler m_handler{100};
};

// The synchronous form: each save runs inside Post.
class InlineRecordWriter final : public RecordWriter {
 public:
  void Post(std::function<void()> job) override { job(); }
  void Stop() override {}
};

}  // namespace harbor
