#pragma once
// Where loader runners run when no other starter is set: the scheduler component.

#include <memory>

#include "platform/engine/routine.h"

namespace harbor {

// False (with an error line) when there is no active scheduler to run it.
bool StartOnScheduler(std::shared_ptr<engine::RoutineBody> runner);

}  // namespace harbor
