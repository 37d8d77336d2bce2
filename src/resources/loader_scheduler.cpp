#include "resources/loader_scheduler.h"

#include "core/coroutine_manager.h"
#include "core/debuger.h"

namespace harbor {

void StartOnScheduler(std::shared_ptr<engine::RoutineBody> runner) {
  if (CoroutineManager* scheduler = CoroutineManager::Singleton.get()) {
    scheduler->startCoroutine(std::move(runner));
  } else {
    Debuger::Err("Failed to start a loader runner: no scheduler.");
  }
}

}  // namespace harbor
