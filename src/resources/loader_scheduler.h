#pragma once
// Where loader runners run when no other starter is set: the scheduler component.

#include <memory>

#include "platform/engine/routine.h"

namespace harbor {

// False (with an error line) when there is no active scheduler to run it.
bool StartOnScheduler(std::shared_ptr<engine::RoutineBody> runner);

// Counts a runner in for as long as it lives, however it ends: drained, stopped, or its
// scheduler destroyed. A local of the runner's body.
class RunnerCount {
 public:
  explicit RunnerCount(int& count) : m_count(count) { ++m_count; }
  ~RunnerCount() { --m_count; }
  RunnerCount(const RunnerCount&) = delete;
  RunnerCount& operator=(const RunnerCount&) = delete;

 private:
  int& m_count;
};

}  // namespace harbor
