/*
 * Keeps load hooks in one process-wide list, each with a flag that runLoadHooks sets and
 * resetLoadHooks clears.
 */
#include "platform/engine/load_hooks.h"

#include <algorithm>
#include <vector>

namespace harbor::engine {
namespace {

struct Hook {
  LoadHook fn;
  bool ran = false;
};

std::vector<Hook>& hooks() {
  static std::vector<Hook> list;
  return list;
}

}  // namespace

bool addLoadHook(LoadHook hook) {
  auto& list = hooks();
  if (std::none_of(list.begin(), list.end(), [&](const Hook& h) { return h.fn == hook; })) list.push_back({hook});
  return true;
}

void runLoadHooks() {
  // By index: a hook may register another.
  for (size_t i = 0; i < hooks().size(); ++i) {
    if (hooks()[i].ran) continue;
    // Set before the call, so a nested runLoadHooks from inside the hook skips it instead of
    // recursing.
    hooks()[i].ran = true;
    hooks()[i].fn();
  }
}

void resetLoadHooks() {
  for (Hook& h : hooks()) h.ran = false;
}

}  // namespace harbor::engine
