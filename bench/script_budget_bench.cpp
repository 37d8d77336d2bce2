// The time budget's cost on a plain Lua loop: the same loop in a domain without a budget and in
// one with the default budget (10 s, kept), and on bare states with a count hook installed at
// several strides, which is what an always-installed budget hook would cost (Lua 5.4 traps every
// instruction once a count hook is set, whatever the stride). Each iteration times both sides;
// the counter `vs_unhooked` is the ratio of the best times (1 = free; the machine is shared, so
// best of the iterations).

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <limits>

#include <lua.hpp>

#include "platform/script/domain.h"

namespace {

using namespace harbor;
using Clock = std::chrono::steady_clock;

const char* const kLoop = "local n = ... local x = 0 for i = 1, n do x = x + i % 7 end return x";
constexpr lua_Integer kIterations = 2'000'000;

// Pushes the loop function of L.
void pushLoop(lua_State* L) {
  if (luaL_loadstring(L, kLoop) != LUA_OK) std::abort();
}

double timeDomainCall(script::Domain& domain) {
  lua_State* L = domain.state();
  auto start = Clock::now();
  pushLoop(L);
  lua_pushinteger(L, kIterations);
  if (!domain.protectedCall(1, 1, nullptr)) std::abort();
  benchmark::DoNotOptimize(lua_tointeger(L, -1));
  lua_pop(L, 1);
  return std::chrono::duration<double>(Clock::now() - start).count();
}

void hookCountOnly(lua_State*, lua_Debug*) { benchmark::DoNotOptimize(Clock::now()); }

double timeBareCall(lua_State* L) {
  auto start = Clock::now();
  pushLoop(L);
  lua_pushinteger(L, kIterations);
  lua_call(L, 1, 1);
  benchmark::DoNotOptimize(lua_tointeger(L, -1));
  lua_pop(L, 1);
  return std::chrono::duration<double>(Clock::now() - start).count();
}

void report(benchmark::State& state, double best, double baseline) {
  state.counters["vs_unhooked"] = best / baseline;
  state.counters["loop_ms"] = best * 1e3;
}

// The domain's own budget (default setting) against a domain with the budget off.
void BM_DomainLoopWithBudget(benchmark::State& state) {
  script::Domain plain(script::DomainOptions{.timeBudget = 0});
  script::Domain budgeted;
  double best = std::numeric_limits<double>::max(), baseline = best;
  for (auto _ : state) {
    baseline = std::min(baseline, timeDomainCall(plain));
    best = std::min(best, timeDomainCall(budgeted));
  }
  report(state, best, baseline);
}
BENCHMARK(BM_DomainLoopWithBudget)->Unit(benchmark::kMillisecond)->Iterations(30);

// A bare count hook at stride state.range(0) against the same state without a hook.
void BM_BareLoopWithCountHook(benchmark::State& state) {
  lua_State* plain = luaL_newstate();
  lua_State* hooked = luaL_newstate();
  lua_sethook(hooked, &hookCountOnly, LUA_MASKCOUNT, static_cast<int>(state.range(0)));
  double best = std::numeric_limits<double>::max(), baseline = best;
  for (auto _ : state) {
    baseline = std::min(baseline, timeBareCall(plain));
    best = std::min(best, timeBareCall(hooked));
  }
  report(state, best, baseline);
  lua_close(plain);
  lua_close(hooked);
}
BENCHMARK(BM_BareLoopWithCountHook)->Arg(1 << 10)->Arg(1 << 14)->Arg(1 << 20)->Unit(benchmark::kMillisecond)->Iterations(30);

}  // namespace

BENCHMARK_MAIN();
