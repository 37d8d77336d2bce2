#include "resources/loader_scheduler.h"

#include "core/debuger.h"

namespace harbor {

void StartOnScheduler(std::shared_ptr<engine::RoutineBody> runner) {
  (void)runner;
  Debuger::Err("Failed to start a loader runner: no scheduler.");
}

}  // namespace harbor
