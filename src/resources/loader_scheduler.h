#pragma once
// Where loader runners run when no other starter is set: the scheduler component.

#include <memory>

#include "platform/engine/routine.h"

namespace harbor {

void StartOnScheduler(std::shared_ptr<engine::RoutineBody> runner);

}  // namespace harbor
