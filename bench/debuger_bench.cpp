// Debuger.Log throughput with the console hidden, against joining the same values into a
// std::string sink.

#include <benchmark/benchmark.h>

#include <string>

#include "core/debuger.h"
#include "platform/engine/console_log.h"
#include "support/virtual_world.h"

namespace {

using harbor::Debuger;

constexpr int kFlushEvery = 4096;

void BM_DebugerLog(benchmark::State& state) {
  harbor::testing::VirtualWorld vw;
  harbor::engine::LogCapture sink;  // the engine log, emptied now and then like a console would
  Debuger::reset();
  Debuger::Log("warm up");  // creates the hidden console
  int i = 0;
  for (auto _ : state) {
    Debuger::Log("frame", i, "value", 3.5f);
    if (++i % kFlushEvery == 0) {
      state.PauseTiming();
      sink.clear();
      state.ResumeTiming();
    }
  }
  state.SetItemsProcessed(state.iterations());
  Debuger::reset();
}
BENCHMARK(BM_DebugerLog);

void BM_StringSink(benchmark::State& state) {
  std::string sink;
  int i = 0;
  for (auto _ : state) {
    sink += harbor::debuger_detail::join("frame", i, "value", 3.5f);
    sink += '\n';
    if (++i % kFlushEvery == 0) {
      state.PauseTiming();
      sink.clear();
      state.ResumeTiming();
    }
    benchmark::DoNotOptimize(sink.data());
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_StringSink);

}  // namespace

BENCHMARK_MAIN();
