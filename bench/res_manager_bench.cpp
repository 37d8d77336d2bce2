// The resource cache's hot paths against bare containers doing the same work:
//   Request of a loaded bundle (10,000 loaded) vs an unordered_map lookup plus the callback;
//   Request of a bundle whose 50 dependencies are loaded vs 51 lookups plus the callbacks;
//   GetLoadedObj from a pool, and with a fresh copy, vs a lookup plus the same instantiation;
//   GCByTime over 5,000 bundles vs one linear pass over the same records.

#include <benchmark/benchmark.h>

#include <functional>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "core/debuger.h"
#include "platform/engine/bundle_writer.h"
#include "platform/engine/instantiate.h"
#include "platform/engine/object.h"
#include "resources/res_dep_manager.h"
#include "resources/res_manager.h"
#include "support/store_test_access.h"
#include "support/virtual_world.h"

namespace {

using harbor::ResManager;
using harbor::ResPriority;

std::vector<std::string> names(int n, const char* prefix = "bundle_") {
  std::vector<std::string> out;
  for (int i = 0; i < n; ++i) out.push_back(prefix + std::to_string(i));
  return out;
}

// A fresh cache whose bundles arrive at once (null bundles, or the given one).
struct Cache {
  // The two singletons outlive a benchmark, so what an earlier one left in them is cleared first.
  // The installed source calls back before it returns and gives the same bundle for every name;
  // with a null bundle the cache's own bookkeeping is timed without any real loading.
  explicit Cache(std::shared_ptr<harbor::engine::Bundle> bundle = nullptr) {
    harbor::Debuger::able = false;
    harbor::ResManagerTestAccess::reset();
    harbor::ResDepManagerTestAccess::reset();
    cache().SetGCPolicy([] {});
    harbor::ResManagerTestAccess::setBundleSource([bundle](const std::string& name, harbor::BundleCallback cb, ResPriority) {
      cb(name, bundle);
    });
  }
  ~Cache() { harbor::ResManagerTestAccess::reset(); }
  static ResManager& cache() { return ResManager::Singleton(); }
};

void BM_Baseline_MapLookupAndCallback(benchmark::State& state) {
  std::unordered_map<std::string, int> map;
  auto keys = names(static_cast<int>(state.range(0)));
  for (auto& k : keys) map.emplace(k, 0);
  int calls = 0;
  // Called through std::function, so the baseline pays for an indirect call as well.
  std::function<void(const std::string&)> cb = [&](const std::string&) { ++calls; };
  size_t i = 0;
  for (auto _ : state) {
    const std::string& key = keys[i++ % keys.size()];
    if (map.find(key) != map.end()) cb(key);
  }
  benchmark::DoNotOptimize(calls);
}

void BM_Request_Loaded(benchmark::State& state) {
  harbor::testing::VirtualWorld world;
  Cache c;
  auto keys = names(static_cast<int>(state.range(0)));
  // Loading happens here, outside the timed loop. The loop then walks the same keys in order and
  // wraps after the last, so each request meets a bundle that is already loaded.
  for (auto& k : keys) c.cache().Request(k, nullptr, ResPriority::Sync);
  int calls = 0;
  harbor::ResCallback cb = [&](const std::string&) { ++calls; };
  size_t i = 0;
  for (auto _ : state) c.cache().Request(keys[i++ % keys.size()], cb, ResPriority::Async);
  benchmark::DoNotOptimize(calls);
}

void BM_Baseline_FiftyOneLookups(benchmark::State& state) {
  std::unordered_map<std::string, int> map;
  auto deps = names(50, "dep_");
  for (auto& k : deps) map.emplace(k, 0);
  // The increment looks the name up again, so a dependency costs two lookups, one to find it and
  // one to count it. "top" is inserted and erased in each round to match the load and unload in
  // the benchmark below.
  std::function<void(const std::string&)> cb = [&](const std::string& k) { ++map[k]; };
  const std::string top = "top";
  for (auto _ : state) {
    for (auto& d : deps)
      if (map.find(d) != map.end()) cb(d);
    map.emplace(top, 0);
    cb(top);
    map.erase(top);
  }
}

void BM_Request_FiftyLoadedDependencies(benchmark::State& state) {
  harbor::testing::VirtualWorld world;
  Cache c;
  auto deps = names(50, "dep_");
  for (auto& d : deps) {
    c.cache().Request(d, nullptr, ResPriority::Sync);
    c.cache().AddRef(d);  // held elsewhere, so unloading "top" leaves them loaded
  }
  harbor::ResDepManager::Singleton().depConfMap["top"] = deps;
  int calls = 0;
  harbor::ResCallback cb = [&](const std::string&) { ++calls; };
  for (auto _ : state) {
    // "top" has to be loaded anew in each round. If it stayed in the cache, later rounds would
    // time the request of a loaded bundle and not the walk over its dependencies.
    c.cache().Request("top", cb, ResPriority::Sync);
    c.cache().GCObj("top");  // gives the 50 references back
  }
  benchmark::DoNotOptimize(calls);
}

// One template of five nodes, the root "hero" with children part0 to part3, is written to bytes
// and read back as a bundle. Asset and root share the name that the benchmarks look up.
std::shared_ptr<harbor::engine::Bundle> heroBundle() {
  harbor::engine::TemplateNode root;
  root.name = "hero";
  for (int i = 0; i < 4; ++i) {
    harbor::engine::TemplateNode part;
    part.name = "part" + std::to_string(i);
    root.children.push_back(std::move(part));
  }
  return harbor::engine::Bundle::LoadFromMemory(harbor::engine::BundleWriter("hero").addTemplate(root).bytes());
}

void BM_Baseline_LookupAndInstantiate(benchmark::State& state) {
  harbor::testing::VirtualWorld world;
  auto bundle = heroBundle();
  std::unordered_map<std::string, std::shared_ptr<harbor::engine::Bundle>> map;
  // The null entries bring the map to 10,001 names, as many as are requested from the cache in the
  // two benchmarks below.
  for (auto& k : names(10000)) map.emplace(k, nullptr);
  map["hero"] = bundle;
  int n = 0;
  for (auto _ : state) {
    auto asset = map.find("hero")->second->LoadAsset("hero");
    auto go = harbor::engine::instantiate(static_cast<const harbor::engine::SceneTemplate&>(*asset));
    harbor::engine::destroyImmediate(go);
    // The step is inside the timed loop but runs once in 1024 rounds. The fresh-copy benchmark
    // does the same, so its cost falls on both sides of the comparison.
    if (++n % 1024 == 0) world.step();
  }
  bundle->Unload(true);
}

void BM_GetLoadedObj_FreshCopy(benchmark::State& state) {
  harbor::testing::VirtualWorld world;
  auto bundle = heroBundle();
  Cache c(bundle);
  for (auto& k : names(10000)) c.cache().Request(k, nullptr, ResPriority::Sync);
  c.cache().Request("hero", nullptr, ResPriority::Sync);
  int n = 0;
  for (auto _ : state) {
    auto go = c.cache().GetLoadedObj("hero").go;
    c.cache().ReturnObj("hero");
    // Destroying the copy instead of recycling it keeps the pool empty, so the next GetLoadedObj
    // has to instantiate again.
    harbor::engine::destroyImmediate(go);
    if (++n % 1024 == 0) world.step();
  }
  bundle->Unload(true);
}

void BM_GetLoadedObj_FromPool(benchmark::State& state) {
  harbor::testing::VirtualWorld world;
  auto bundle = heroBundle();
  Cache c(bundle);
  for (auto& k : names(10000)) c.cache().Request(k, nullptr, ResPriority::Sync);
  c.cache().Request("hero", nullptr, ResPriority::Sync);
  // Primes the pool before the clock starts: the first call makes the copy and RecycleObj hands it
  // over. That one object then circulates through the loop, with no copy made or destroyed.
  auto first = c.cache().GetLoadedObj("hero").go;
  c.cache().RecycleObj(first);
  for (auto _ : state) {
    auto go = c.cache().GetLoadedObj("hero").go;
    c.cache().RecycleObj(go);
    c.cache().ReturnObj("hero");
  }
  bundle->Unload(true);
}

struct Record {
  std::string name;
  int refNum;
  float lastRefTime;
};

// With a second argument of 1, refNum is 0 and each record passes the set lookups and fails only
// at the time test, since 100 - 90 = 10 is not above 60. With 0, refNum is 1 and the first test
// ends the check. Nothing is picked in either case.
void BM_Baseline_LinearPass(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  std::vector<Record> records;
  std::unordered_set<std::string> logic, constant;
  const int refNum = state.range(1) ? 0 : 1;
  for (auto& k : names(n)) {
    records.push_back({k, refNum, 90.0f});
    logic.insert(k);
  }
  for (auto _ : state) {
    int picked = 0;
    for (const auto& r : records)
      if (r.refNum < 1 && logic.count(r.name) && !constant.count(r.name) && 100.0f - r.lastRefTime > 60.0f) ++picked;
    benchmark::DoNotOptimize(picked);
  }
}

void BM_GCByTime(benchmark::State& state) {
  harbor::testing::VirtualWorld world;
  Cache c;
  // Arg 1 = 0: every bundle still referenced. 1: none referenced, all logic requests, but used
  // 10 s ago, so every one is a candidate that no threshold picks.
  world.step(100.0f);
  for (auto& k : names(static_cast<int>(state.range(0)))) {
    c.cache().Request(k, nullptr, ResPriority::Sync);
    c.cache().AddRef(k);
    if (state.range(1)) c.cache().ReturnObj(k);
  }
  world.step(10.0f);
  // As no bundle is unloaded, each pass meets the same records and the iterations stay comparable;
  // otherwise later passes would run over a smaller cache.
  for (auto _ : state) c.cache().GCByTime(20);
}

BENCHMARK(BM_Baseline_MapLookupAndCallback)->Arg(10000);
BENCHMARK(BM_Request_Loaded)->Arg(10000);
BENCHMARK(BM_Baseline_FiftyOneLookups);
BENCHMARK(BM_Request_FiftyLoadedDependencies);
BENCHMARK(BM_Baseline_LookupAndInstantiate);
BENCHMARK(BM_GetLoadedObj_FreshCopy);
BENCHMARK(BM_GetLoadedObj_FromPool);
// The second argument must mean the same here and in BM_GCByTime: 0 for referenced, 1 for
// unreferenced.
BENCHMARK(BM_Baseline_LinearPass)->Args({5000, 0})->Args({5000, 1});
BENCHMARK(BM_GCByTime)->Args({5000, 0})->Args({5000, 1});

}  // namespace

BENCHMARK_MAIN();
