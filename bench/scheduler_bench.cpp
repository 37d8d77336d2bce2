// Scheduler cost: one frame with N live tasks of which 1% are due, against a loop calling N
// std::functions; and heap allocations per started task.

#include <benchmark/benchmark.h>

#include <functional>
#include <vector>

#include "core/coroutine_manager.h"
#include "support/virtual_world.h"

#include "allocation_counter.h"

namespace {

using harbor::CoroutineManager;
namespace engine = harbor::engine;

constexpr float kDt = 0.01f;
constexpr int kPeriodFrames = 100;  // every task is due once in 100 frames: 1% a frame

// An endless task waiting a fixed period between steps.
class Ticker final : public engine::RoutineBody {
 public:
  // Keeps a reference to the counter, which therefore has to outlive every step of the task. The
  // first wait may differ from the period, which is how the tasks are spread over the frames.
  Ticker(float first, float period, long long& counter)
      : m_period(period), m_counter(counter), m_current(engine::wait::seconds(first)) {}
  // The first call just marks the task as started and leaves the initial wait in force. Each later
  // call means a wait has run out: it counts one and sets the next full period. Returning true
  // every time keeps the task alive.
  bool step() override {
    if (m_started) {
      ++m_counter;
      m_current = engine::wait::seconds(m_period);
    }
    m_started = true;
    return true;
  }
  const engine::Wait& current() const override { return m_current; }

 private:
  float m_period;
  long long& m_counter;
  bool m_started = false;
  engine::Wait m_current;
};

void BM_SchedulerFrame(benchmark::State& state) {
  const int tasks = static_cast<int>(state.range(0));
  harbor::testing::VirtualWorld vw;
  auto host = vw.createObject("launcher");
  auto& cm = host->addComponent<CoroutineManager>();
  long long steps = 0;
  for (int i = 0; i < tasks; ++i) {
    // Spreads the first waits evenly over 100 frames: task 0 waits 0.005 s, task 99 waits 0.995 s.
    // The half-frame shift puts each due time between two frames, where small float errors cannot
    // move it into a neighbouring frame.
    float first = kDt * static_cast<float>(1 + i % kPeriodFrames) - kDt / 2;
    cm.startCoroutine(std::make_shared<Ticker>(first, kDt * kPeriodFrames, steps));
  }
  vw.steps(kPeriodFrames);  // settle into the steady state
  // Drops the steps counted while settling, so the counter covers the timed frames alone.
  steps = 0;
  for (auto _ : state) vw.step(kDt);
  // Shows whether the intended load was reached: 1000 tasks should give about 10 a frame.
  state.counters["due_per_frame"] = benchmark::Counter(static_cast<double>(steps) / static_cast<double>(state.iterations()));
  state.SetItemsProcessed(state.iterations() * tasks);
}
BENCHMARK(BM_SchedulerFrame)->Arg(1000)->Arg(10000)->Arg(100000);

// Baseline: the same number of std::function calls a frame.
void BM_StdFunctionLoop(benchmark::State& state) {
  const int tasks = static_cast<int>(state.range(0));
  long long counter = 0;
  std::vector<std::function<void()>> calls;
  calls.reserve(static_cast<size_t>(tasks));
  for (int i = 0; i < tasks; ++i) calls.emplace_back([&counter] { ++counter; });
  for (auto _ : state) {
    for (auto& call : calls) call();
    benchmark::DoNotOptimize(counter);
  }
  state.SetItemsProcessed(state.iterations() * tasks);
}
BENCHMARK(BM_StdFunctionLoop)->Arg(1000)->Arg(10000)->Arg(100000);

void BM_StartCoroutineAllocations(benchmark::State& state) {
  harbor::testing::VirtualWorld vw;
  auto host = vw.createObject("launcher");
  auto& cm = host->addComponent<CoroutineManager>();
  long long allocations = 0, starts = 0;
  int fired = 0;
  for (auto _ : state) {
    // The two readings enclose just delayedCall, so allocations made by stopCoroutine do not count
    // towards a start.
    long long before = g_allocations.load(std::memory_order_relaxed);
    int64_t id = cm.delayedCall(1.0f, [&fired] { ++fired; });
    allocations += g_allocations.load(std::memory_order_relaxed) - before;
    ++starts;
    state.PauseTiming();
    // Removes the task again, so live tasks do not pile up as iterations grow. The world is not
    // stepped here, so the one-second delay does not elapse.
    cm.stopCoroutine(id);
    state.ResumeTiming();
  }
  state.counters["allocs_per_start"] = benchmark::Counter(static_cast<double>(allocations) / static_cast<double>(starts));
}
BENCHMARK(BM_StartCoroutineAllocations);

}  // namespace

BENCHMARK_MAIN();
