// Dynamic scene items: UpdateItems over 1000 items against a bare loop doing the same box
// distance tests on a plain array (no holder, no objects). And TransformExtension.setY called
// from a script against an empty bound function taking the same arguments, 1000 calls a batch.

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include <lua.hpp>

#include "platform/engine/render_data.h"
#include "platform/script/binding.h"
#include "platform/script/domain.h"
#include "platform/script/stack.h"
#include "scene/prefab_scene_holder.h"
#include "scene/scene_bindings.h"
#include "support/virtual_world.h"

namespace {

using harbor::engine::Box;
using harbor::engine::Vec3;

constexpr int kItems = 1000;
constexpr int kBatch = 1000;

// Lays the boxes out in rows of 40 with a step of 3 on x and z, which gives 25 rows for 1000
// items. The integer division picks the row: item 85 is column 5, row 2, so its first triple is
// {15, 0, 6}.
Box boxOf(int i) { return {{static_cast<float>(i % 40) * 3, 0, static_cast<float>(i / 40) * 3}, {2, 2, 2}}; }
// Positions that move items in and out of range on every pass.
Vec3 positionOf(int64_t pass) { return {static_cast<float>(pass % 50) * 2, 0, static_cast<float>(pass % 30) * 2}; }
// The bare loop compares this with a squared distance, so 400 there means 20 units.
constexpr float kRange = 400;

void BM_Items_Baseline_BareDistanceLoop(benchmark::State& state) {
  std::vector<Box> boxes;
  // Uses char because std::vector<bool> packs its bits and has no data() to hand to DoNotOptimize.
  std::vector<char> showing(kItems, 0);
  for (int i = 0; i < kItems; ++i) boxes.push_back(boxOf(i));
  int64_t pass = 0;
  for (auto _ : state) {
    const Vec3 p = positionOf(pass++);
    for (int i = 0; i < kItems; ++i) {
      const float d = boxes[i].sqrDistance(p);
      // Both comparisons are strict, so an item at exactly kRange keeps its present state. Writing
      // only on a change mirrors an item being switched on or off.
      if (showing[i] && kRange < d) showing[i] = 0;
      else if (!showing[i] && kRange > d) showing[i] = 1;
    }
    benchmark::DoNotOptimize(showing.data());
  }
  state.SetItemsProcessed(state.iterations() * kItems);
}

void BM_Items_UpdateItems(benchmark::State& state) {
  harbor::testing::VirtualWorld world;
  auto go = world.createObject("holder");
  // The object stays inactive while the holder is filled, and autoSet is set before activation, so
  // whatever the component does on becoming active already finds the complete item list.
  go->setActive(false);
  auto& holder = go->addComponent<harbor::PrefabSceneHolder>();
  std::vector<harbor::engine::Ref<harbor::engine::SceneObject>> objects;
  for (int i = 0; i < kItems; ++i) {
    objects.push_back(world.createObject("item"));
    holder.sceneItems.push_back({true, false, objects.back(), boxOf(i), "item" + std::to_string(i)});
  }
  holder.autoSet = true;
  go->setActive(true);
  int64_t pass = 0;
  // UpdateItems is called on the class and gets no holder as an argument, which is why the holder
  // must be active before this loop starts.
  for (auto _ : state) harbor::PrefabSceneHolder::UpdateItems(positionOf(pass++), kRange);
  state.SetItemsProcessed(state.iterations() * kItems);
}

struct ScriptFixture {
  ScriptFixture() {
    // Has to run before the script below, which reads host.TransformExtension.setY while it loads.
    harbor::bindScene(domain);
    harbor::script::bindClass<Empty>(domain, "BenchEmpty")
        .staticMethod("take", [](harbor::engine::Ref<harbor::engine::Transform> t, float y) {
          benchmark::DoNotOptimize(t);
          benchmark::DoNotOptimize(y);
        }, {"transform", "y"});
    lua_State* L = domain.state();
    harbor::script::Stack<harbor::engine::Ref<harbor::engine::Transform>>::push(L, &object->transform());
    lua_setglobal(L, "t");
    // Both functions are looked up once and kept as upvalues, and t is copied into a local, so the
    // loops time the calls rather than table and global lookups.
    domain.run(R"(
      local setY, take = host.TransformExtension.setY, host.BenchEmpty.take
      function loopSetY(n) local t = t for i = 1, n do setY(t, i) end end
      function loopEmpty(n) local t = t for i = 1, n do take(t, i) end end
    )", "bench");
  }
  // Expects name to be a global function taking a count. lua_call is unprotected, so an error
  // inside the loop is not caught here.
  void loop(const char* name) {
    lua_State* L = domain.state();
    lua_getglobal(L, name);
    lua_pushinteger(L, kBatch);
    lua_call(L, 1, 0);
  }
  struct Empty {};
  // Members are built in declaration order: object is created from world, so world must come
  // first, and the constructor body needs both object and domain.
  harbor::testing::VirtualWorld world;
  harbor::engine::Ref<harbor::engine::SceneObject> object = world.createObject("moved");
  harbor::script::Domain domain;
};

// Built on the first call and then shared, so both script benchmarks use the same Lua state and
// the same transform.
ScriptFixture& scripts() {
  static ScriptFixture f;
  return f;
}

void BM_SetY_Baseline_EmptyBoundFunction(benchmark::State& state) {
  for (auto _ : state) scripts().loop("loopEmpty");
  state.SetItemsProcessed(state.iterations() * kBatch);
}

void BM_SetY_FromScript(benchmark::State& state) {
  for (auto _ : state) scripts().loop("loopSetY");
  state.SetItemsProcessed(state.iterations() * kBatch);
}

BENCHMARK(BM_Items_Baseline_BareDistanceLoop);
BENCHMARK(BM_Items_UpdateItems);
BENCHMARK(BM_SetY_Baseline_EmptyBoundFunction);
BENCHMARK(BM_SetY_FromScript);

}  // namespace

BENCHMARK_MAIN();
