// ClassCacheManager New + Delete pairs, alone and with two and four threads at once on one type,
// against making and dropping the same object on the heap (make_shared, the ownership New hands
// out) on as many threads.

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "core/class_cache_manager.h"

namespace {

using harbor::ClassCacheManager;
using harbor::IClassCache;
using harbor::IParam;

// A send-queue entry sized record with a reference to clear.
class Entry : public IClassCache {
 public:
  void FakeCtr(const std::shared_ptr<IParam>& param) override { m_param = param; }
  void FakeDtr() override { m_param.reset(); }
  char payload[48] = {};

 private:
  std::shared_ptr<IParam> m_param;
};

void BM_Baseline_MakeShared(benchmark::State& state) {
  for (auto _ : state) {
    auto e = std::make_shared<Entry>();
    e->FakeCtr(nullptr);
    benchmark::DoNotOptimize(e.get());
    e->FakeDtr();
    e.reset();
  }
}

void BM_Baseline_NewDelete(benchmark::State& state) {
  for (auto _ : state) {
    auto e = std::make_unique<Entry>();
    benchmark::DoNotOptimize(e.get());
  }
}

void BM_ClassCache_NewDelete(benchmark::State& state) {
  for (auto _ : state) {
    auto e = ClassCacheManager::New<Entry>();
    benchmark::DoNotOptimize(e.get());
    ClassCacheManager::Delete(e);
  }
}

BENCHMARK(BM_Baseline_NewDelete);
BENCHMARK(BM_Baseline_NewDelete)->Threads(2);
BENCHMARK(BM_Baseline_MakeShared);
BENCHMARK(BM_Baseline_MakeShared)->Threads(2);
BENCHMARK(BM_Baseline_MakeShared)->Threads(4);
BENCHMARK(BM_ClassCache_NewDelete);
BENCHMARK(BM_ClassCache_NewDelete)->Threads(2);
BENCHMARK(BM_ClassCache_NewDelete)->Threads(4);

}  // namespace

BENCHMARK_MAIN();
