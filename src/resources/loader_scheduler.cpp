/*
 * Hands a loader runner to the coroutine scheduler; a null scheduler or a start result of -1 logs
 * one error and returns false.
 */
#include "resources/loader_scheduler.h"

#include "core/coroutine_manager.h"
#include "core/debuger.h"

namespace harbor {

bool StartOnScheduler(std::shared_ptr<engine::RoutineBody> runner) {
  CoroutineManager* scheduler = CoroutineManager::Singleton.get();
  if (scheduler && scheduler->startCoroutine(std::move(runner)) != -1) return true;
  Debuger::Err("Failed to start a loader runner: no active scheduler.");
  return false;
}

}  // namespace harbor
