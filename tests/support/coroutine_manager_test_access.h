#pragma once
// Test access to CoroutineManager's table of tasks.

#include <cstddef>
#include <cstdint>
#include <string>

#include "core/coroutine_manager.h"

namespace harbor {

struct CoroutineManagerTestAccess {
  // 1 while the table lists the id, else 0.
  static size_t count(int64_t id) { return CoroutineManager::mCoroutines.count(std::to_string(id)); }
  static bool empty() { return CoroutineManager::mCoroutines.empty(); }
};

}  // namespace harbor
