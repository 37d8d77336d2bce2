// Event dispatch cost with 0, 1, 10 and 100 handlers, against a loop calling the same
// std::functions on a stack record; and heap allocations per dispatch (zero in steady state).

#include <benchmark/benchmark.h>

#include <functional>
#include <vector>

#include "core/game_event_dispatcher.h"

#include "allocation_counter.h"

namespace {

using harbor::EventHandler;
using harbor::GameEvent;
using harbor::GameEventDispatcher;

// Times a dispatch through the bus and a bare loop over the same handlers for each handler count.
// Both benchmarks take their handlers from functions(), and each handler adds the event id to a
// counter owned by the benchmark, which therefore has to outlive the handlers. The dispatch
// benchmark also compares the global allocation count before and after its loop.
constexpr int kEventId = 5;

std::vector<std::function<void(GameEvent&)>> functions(int n, long long& counter) {
  std::vector<std::function<void(GameEvent&)>> out;
  for (int i = 0; i < n; ++i) out.emplace_back([&counter](GameEvent& e) { counter += e.EventId; });
  return out;
}

void BM_Baseline_FunctionLoop(benchmark::State& state) {
  long long counter = 0;
  auto fns = functions(static_cast<int>(state.range(0)), counter);
  for (auto _ : state) {
    GameEvent evt;
    evt.EventId = kEventId;
    evt.Data = 1;
    for (auto& fn : fns) fn(evt);
    evt.recycle();
    benchmark::DoNotOptimize(counter);
  }
}

void BM_Dispatch(benchmark::State& state) {
  long long counter = 0;
  GameEventDispatcher bus;
  for (auto& fn : functions(static_cast<int>(state.range(0)), counter)) bus.addListener(kEventId, EventHandler(fn));
  bus.dispatchEvent(kEventId, 1);  // warm the pool
  // Read after the warm-up dispatch, so allocations made by the first event are left out. 500
  // allocations over 1,000 iterations would show as 0.5.
  const long long before = g_allocations.load();
  for (auto _ : state) {
    bus.dispatchEvent(kEventId, 1);
    benchmark::DoNotOptimize(counter);
  }
  state.counters["allocs_per_dispatch"] =
      static_cast<double>(g_allocations.load() - before) / static_cast<double>(state.iterations());
}

BENCHMARK(BM_Baseline_FunctionLoop)->Arg(0)->Arg(1)->Arg(10)->Arg(100);
BENCHMARK(BM_Dispatch)->Arg(0)->Arg(1)->Arg(10)->Arg(100);

}  // namespace

BENCHMARK_MAIN();
