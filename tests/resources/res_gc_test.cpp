/*
 * Exercises how the resource cache unloads bundles: which ones go, in what order and when. A test
 * declares dependencies with setDeps, loads names through the synchronous helper, shifts reference
 * counts or idle time, then runs an unloading call and compares the names left in the table, in
 * table order. Idle time comes from stepping the test world or from writing lastRefTime directly.
 * The last tests cover the policy that the cache runs before a new load, and the reference dump.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "resources/res_manager.h"
#include "support/rescache_fixture.h"

namespace harbor {
namespace {

using engine::LogType;
using testing::ManualSource;
using testing::ResCacheWorld;

class ResGCTest : public ::testing::Test, public ResCacheWorld {
 protected:
  // Null bundles served at once: the unloading rules do not look inside bundles.
  ManualSource source{true};

  // With Sync priority the bundle and its dependencies are in the table when this returns, so
  // tests can inspect it without stepping the world. Pass logic = false to mimic a bundle that is
  // present just as someone's dependency.
  void load(const std::string& name, bool logic = true) { cache().Request(name, nullptr, ResPriority::Sync, logic); }
  std::vector<std::string> names() {
    std::vector<std::string> out;
    for (const auto& [name, asset] : tables().loadedAssetsMap) out.push_back(name);
    return out;
  }
  static std::string n(int i) { return "b" + std::to_string(100 + i); }
};

TEST_F(ResGCTest, UnloadRefusesWhileReferencedAndCascadesThroughDependencies) {
  setDeps({{"a", {"b", "s"}}, {"b", {"c"}}, {"d", {"s"}}});
  load("a");
  load("d");
  // Dependencies enter the table before the bundle that needs them: c, b and s, then a. By the
  // time d loads, s is there already, so d adds one name.
  EXPECT_EQ(names(), (std::vector<std::string>{"c", "b", "s", "a", "d"}));
  cache().AddRef("a");
  EXPECT_FALSE(tables().loadedAssetsMap.find("a")->Unload(true));
  cache().GCObj("a");
  EXPECT_TRUE(loaded("a"));
  cache().ReturnObj("a");
  cache().GCObj("a");
  // b and c go with a; s is still held by d.
  EXPECT_EQ(names(), (std::vector<std::string>{"s", "d"}));
  // s had two references, one from a and one from d. Unloading a gave one back: 2 - 1 = 1.
  EXPECT_EQ(refs("s"), 1);
  // Unloaded names can be requested again and get a new record.
  load("a");
  EXPECT_EQ(refs("s"), 2);
  EXPECT_EQ(refs("b"), 1);
}

TEST_F(ResGCTest, GCFalseLeavesFreedDependenciesAndGCTrueRepeatsUntilNothingGoes) {
  setDeps({{"a", {"b"}}, {"b", {"c"}}});
  load("a");
  // The single pass removes a, which drops b from 1 to 0, but b stays and so goes on holding c.
  // GC(true) below then frees b, and c after it.
  cache().GC(false);
  EXPECT_EQ(names(), (std::vector<std::string>{"c", "b"}));
  EXPECT_EQ(refs("b"), 0);
  EXPECT_EQ(refs("c"), 1);
  cache().GC(true);
  EXPECT_TRUE(names().empty());
}

TEST_F(ResGCTest, StepGCUnloadsInTableOrderUpToTheCount) {
  for (int i = 0; i < 5; ++i) load(n(i));
  cache().AddRef(n(1));
  // b101 is referenced and is passed over without using up the count, so the two that go are b100
  // and b102. The result is true when the full count went, and false below, where 5 were asked for
  // and 2 could go.
  EXPECT_TRUE(cache().StepGC(2));
  EXPECT_EQ(names(), (std::vector<std::string>{n(1), n(3), n(4)}));
  EXPECT_FALSE(cache().StepGC(5));
  EXPECT_EQ(names(), std::vector<std::string>{n(1)});
}

TEST_F(ResGCTest, NewBundlesTakeTheTableSlotsOfTheLatestUnloads) {
  for (const char* name : {"a", "b", "c", "d"}) load(name);
  cache().GCObj("b");
  cache().GCObj("d");
  // Freed slots are reused last in, first out: e takes d's slot, f takes b's, and g finds none
  // free and goes to the end.
  load("e");
  load("f");
  load("g");
  EXPECT_EQ(names(), (std::vector<std::string>{"a", "f", "c", "e", "g"}));
  // The unloading walks follow the same order.
  for (const char* name : {"a", "c", "e"}) cache().AddRef(name);
  // f comes before g in the walk because it sits in b's old slot, although both are unreferenced.
  // Unloading follows slot order, not load order.
  EXPECT_TRUE(cache().StepGC(1));
  EXPECT_EQ(names(), (std::vector<std::string>{"a", "c", "e", "g"}));
}

TEST_F(ResGCTest, GCByNameMatchesWholeOrPartNamesOfUnreferencedBundles) {
  for (const char* name : {"ui_main", "ui_bag", "ui_shop", "hero", "ui"}) load(name);
  cache().AddRef("ui_shop");
  // With true as the second argument the whole name must match, so "ui" goes and "ui_main" stays.
  // With false, below, a part is enough, and ui_shop is spared by its reference.
  cache().GCByName("ui", true, true);
  EXPECT_EQ(names(), (std::vector<std::string>{"ui_main", "ui_bag", "ui_shop", "hero"}));
  cache().GCByName("ui_", false, true);
  EXPECT_EQ(names(), (std::vector<std::string>{"ui_shop", "hero"}));
}

TEST_F(ResGCTest, GCByNameSkipsWhatAnEarlierCascadeOfTheSameCallRemoved) {
  setDeps({{"ui_a", {"ui_dep"}}});
  load("ui_a");
  load("ui_dep");  // loaded already: no new reference
  // Both names match, but ui_dep is held by ui_a until ui_a goes. The call has to cope with a
  // matching name that disappears while it is working.
  cache().GCByName("ui_", false, true);
  EXPECT_TRUE(names().empty());
}

TEST_F(ResGCTest, ConstantResourcesSurviveEveryUnloadingOperation) {
  load("keep");
  load("other");
  cache().AddConstRes("keep");
  // 1000 s without a reference is past the 600 s idle threshold, so being too fresh cannot be what
  // spares "keep" in GCByTime.
  world.step(1000.0f);
  cache().GC(true);
  cache().StepGC(10);
  cache().GCByName("keep", true, true);
  cache().GCByTime(20);
  cache().GCObj("keep");
  EXPECT_EQ(names(), std::vector<std::string>{"keep"});
  cache().RemoveConstRes("keep");
  cache().GCObj("keep");
  EXPECT_TRUE(names().empty());
}

TEST_F(ResGCTest, GCByTimePicksIdleLogicBundlesByThresholds) {
  struct Group {
    int count;
    bool logic;
    float idle;  // seconds since the bundle's last reference
  };
  struct Case {
    const char* name;
    std::vector<Group> groups;
    int gcNum;
    int unloaded;
  };
  // The count is checked so that one bundle more than gcNum goes, and a negative gcNum behaves
  // like 0: 20 gives 21, 0 gives 1, -3 gives 1. The idle limit is strict, so 60 s stays and 61 s
  // goes.
  const std::vector<Case> cases = {
      {"30 idle for 700 s, one past the count", {{30, true, 700}}, 20, 21},
      {"exactly 60 s is not idle enough", {{5, true, 60}}, 20, 0},
      {"just over 60 s", {{5, true, 61}}, 20, 5},
      {"dependency-only bundles stay", {{5, false, 700}, {3, true, 700}}, 20, 3},
      {"fewer than the count", {{10, true, 700}}, 20, 10},
      {"gcNum 0 still takes one", {{4, true, 700}}, 0, 1},
      {"a negative gcNum takes one too", {{4, true, 700}}, -3, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Reset brings back the real store, so the null source has to be created after it, and the
    // policy replaced after it too.
    ResManagerTestAccess::reset();
    ManualSource local(true);
    cache().SetGCPolicy([] {});  // the default one would act on the 20th load
    int i = 0;
    for (const auto& g : c.groups) {
      for (int k = 0; k < g.count; ++k, ++i) {
        load(n(i), g.logic);
        // Moving the stamp back, rather than the clock forward, lets groups in one table have
        // different idle times.
        tables().loadedAssetsMap.find(n(i))->lastRefTime = static_cast<float>(engine::Time::time()) - g.idle;
      }
    }
    size_t before = tables().loadedAssetsMap.size();
    cache().GCByTime(c.gcNum);
    EXPECT_EQ(before - tables().loadedAssetsMap.size(), static_cast<size_t>(c.unloaded));
  }
}

TEST_F(ResGCTest, GCByTimePrefersTheLongestIdleThresholdThenTableOrder) {
  // 25 loads would otherwise trigger the default policy at the 20th and unload bundles before the
  // call under test.
  cache().SetGCPolicy([] {});
  world.step(1000.0f);
  const float now = static_cast<float>(engine::Time::time());
  // 15 idle 200 s first in the table, then 10 idle 700 s.
  for (int i = 0; i < 25; ++i) {
    load(n(i));
    tables().loadedAssetsMap.find(n(i))->lastRefTime = now - (i < 15 ? 200.0f : 700.0f);
  }
  cache().GCByTime(20);
  // The 10 oldest first (600 s), then 11 of the 180 s group in table order.
  std::vector<std::string> left = names();
  EXPECT_EQ(left, (std::vector<std::string>{n(11), n(12), n(13), n(14)}));
}

TEST_F(ResGCTest, DefaultPolicyActsOnEveryTwentiethNewLoad) {
  addBundle("hero");
  ResManagerTestAccess::reset();  // real store for the pooled copies
  cache().Request("hero", nullptr, ResPriority::Sync);
  std::vector<engine::Ref<engine::SceneObject>> copies;
  for (int i = 0; i < 8; ++i) copies.push_back(cache().GetLoadedObj("hero").go);
  // Parking a copy takes a reference and ReturnObj gives the caller's back, so hero ends with 8
  // references, held by its 8 parked copies.
  for (auto& go : copies) {
    cache().RecycleObj(go);
    cache().ReturnObj("hero");
  }
  ManualSource local(true);
  for (int i = 0; i < 5; ++i) load(n(i));
  world.step(700.0f);
  // hero and those five were the first six new loads; 13 more make 19, and loaded names do
  // not count.
  for (int i = 5; i < 18; ++i) load(n(i));
  load(n(0));
  EXPECT_EQ(tables().tryGCNum, 19);
  EXPECT_EQ(tables().cachePool["hero"].size(), 8u);
  EXPECT_EQ(tables().loadedAssetsMap.size(), 19u);
  load("twentieth");
  EXPECT_EQ(tables().tryGCNum, 0);
  // The policy trims the pool from 8 copies to 5, and hero falls to 5 references with it. Those
  // keep hero loaded while the 18 idle bundles go.
  EXPECT_EQ(tables().cachePool["hero"].size(), 5u);
  EXPECT_EQ(refs("hero"), 5);
  // Never referenced since loading counts as idle since the start of the game.
  EXPECT_EQ(names(), (std::vector<std::string>{"hero", "twentieth"}));
  // The policy runs before the new bundle is recorded, so the load that triggers it cannot lose
  // its own bundle.
  EXPECT_TRUE(loaded("twentieth"));
}

TEST_F(ResGCTest, CustomPolicyRunsBeforeEachNewLoadAndItsErrorsAreLogged) {
  int runs = 0;
  cache().SetGCPolicy([&] {
    ++runs;
    throw std::runtime_error("policy broke");
  });
  load("a");
  load("a");
  load("b");
  // The second load of "a" finds it loaded and does not run the policy, so the runs come from "a"
  // and "b".
  EXPECT_EQ(runs, 2);
  EXPECT_TRUE(loaded("b"));
  EXPECT_TRUE(log.contains("policy broke"));
  // Passing nullptr puts the default policy back. Its counter reads 1 after "c", so loads made
  // under the custom policy did not advance it.
  cache().SetGCPolicy(nullptr);
  load("c");
  EXPECT_EQ(runs, 2);
  EXPECT_EQ(tables().tryGCNum, 1);
}

TEST_F(ResGCTest, DebugAllRefNowListsEveryBundle) {
  load("a");
  load("b");
  world.step(1.5f);
  cache().AddRef("b");
  log.clear();
  cache().DebugAllRefNow();
  // The dump is one warning holding the bundle count and a row per bundle. "a" shows time 0
  // because loading alone does not stamp lastRefTime; AddRef stamped "b" at 1.5.
  EXPECT_EQ(log.texts(LogType::Warning),
            std::vector<std::string>{"当前引用计数：----------------------↓↓↓↓--------------------------2\n"
                                     "resName:a\trefNum: 0\tlastRefTime:0\n"
                                     "resName:b\trefNum: 1\tlastRefTime:1.5"});
}

}  // namespace
}  // namespace harbor
