/*
 * Exercises the loading side of the resource cache: requests and their callbacks, priorities,
 * dependency references, handing out assets, and the pools of recycled copies. A request becomes a
 * task in loadingTaskMap, loads its dependencies and takes a reference on them, records the bundle
 * and then calls its callers. Tests drive this by stepping the world, by Sync requests that finish
 * inside the call, or with a ManualSource that delivers bundles by hand to force late arrivals.
 * Callbacks and destroy hooks that call back into the cache are covered too, so task, table and
 * pool code must expect its state to change under it.
 */
#include "resources/res_manager.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/engine/object.h"
#include "resources/ab_manager.h"
#include "support/rescache_fixture.h"

namespace harbor {
namespace {

using engine::LogType;
using testing::ManualSource;
using testing::ResCacheWorld;

// Unlike the unloading tests, this fixture has no source of its own: bundles made with addBundle
// load through the real store, and a test that needs control over arrival declares a ManualSource
// locally.
class ResManagerTest : public ::testing::Test, public ResCacheWorld {};

TEST_F(ResManagerTest, RequestLoadsDependenciesFirstAndTakesOneReferenceOnEach) {
  addBundle("a");
  addBundle("b");
  addBundle("c");
  setDeps({{"a", {"b", "c"}}});
  std::vector<std::string> calls;
  cache().Request("a", [&](const std::string& res) {
    calls.push_back(res);
    EXPECT_TRUE(loaded("b"));
    EXPECT_TRUE(loaded("c"));
  });
  EXPECT_TRUE(tables().loadingTaskMap.count("a"));
  ASSERT_TRUE(world.stepUntil([&] { return !calls.empty(); }));
  // Stepping on after the first call would expose a second one.
  world.steps(5);
  EXPECT_EQ(calls, std::vector<std::string>{"a"});
  // A request takes no reference on the bundle it names; that comes with GetLoadedObj or AddRef. b
  // and c have one each because a depends on them.
  EXPECT_EQ(refs("a"), 0);
  EXPECT_EQ(refs("b"), 1);
  EXPECT_EQ(refs("c"), 1);
  EXPECT_TRUE(tables().loadingTaskMap.empty());
  // Only the direct request is a logic request.
  EXPECT_TRUE(tables().logicMap.count("a"));
  EXPECT_FALSE(tables().logicMap.count("b"));
}

TEST_F(ResManagerTest, SyncRequestCompletesInsideTheCallThroughItsDependencies) {
  addBundle("a");
  addBundle("b");
  addBundle("c");
  setDeps({{"a", {"b"}}, {"b", {"c"}}});
  int calls = 0;
  cache().Request("a", [&](const std::string&) { ++calls; }, ResPriority::Sync);
  EXPECT_EQ(calls, 1);
  EXPECT_TRUE(loaded("a"));
  EXPECT_EQ(refs("b"), 1);
  EXPECT_EQ(refs("c"), 1);
  EXPECT_TRUE(tables().loadingTaskMap.empty());
  // Loaded names answer at once, without a task.
  cache().Request("a", [&](const std::string&) { ++calls; }, ResPriority::Slow);
  // The Slow priority does not matter here, as a loaded name is answered inside the call.
  EXPECT_EQ(calls, 2);
}

TEST_F(ResManagerTest, PriorityUpgradeGivesOneGameAssetAndCallsEachCallerOnce) {
  addBundle("a");
  addBundle("b");
  setDeps({{"a", {"b"}}});
  int slow = 0, sync = 0;
  cache().Request("a", [&](const std::string&) { ++slow; }, ResPriority::Slow);
  ASSERT_FALSE(loaded("a"));
  GameAsset* before = nullptr;
  // The Sync request joins the pending Slow one and finishes it inside this call, so both callers
  // are answered now. The record's address is kept to compare after the slower load has had time
  // to arrive.
  cache().Request("a", [&](const std::string&) {
    ++sync;
    before = tables().loadedAssetsMap.find("a");
  }, ResPriority::Sync);
  EXPECT_EQ(slow, 1);
  EXPECT_EQ(sync, 1);
  world.steps(10);
  EXPECT_EQ(slow, 1);
  EXPECT_EQ(sync, 1);
  // A late arrival must not replace the record: callers may hold references counted on it, and a
  // new record would start again from zero.
  EXPECT_EQ(tables().loadedAssetsMap.find("a"), before);
  EXPECT_EQ(tables().loadedAssetsMap.size(), 2u);
  // The second round of the dependency's callbacks must not count it again.
  EXPECT_EQ(refs("b"), 1);
}

TEST_F(ResManagerTest, IllegalPriorityIsTreatedAsAsyncWithOneWarning) {
  addBundle("a");
  cache().Request("a", nullptr, 7);
  EXPECT_EQ(log.texts(LogType::Warning), std::vector<std::string>{"资源加载优先级不合法"});
  ASSERT_TRUE(tables().loadingTaskMap.count("a"));
  // The ASSERT above matters: operator[] on a missing name would create an empty entry, and
  // reading priority through it would crash.
  EXPECT_EQ(tables().loadingTaskMap["a"]->priority, ResPriority::Async);
  cache().UnitePriority(true, 1);
  // An illegal value is refused as a whole, so requests keep their own priorities. The log was not
  // cleared, so the count of 2 includes the warning from the request.
  EXPECT_FALSE(tables().isPriorityUnited);
  EXPECT_EQ(log.count(LogType::Warning), 2u);
}

TEST_F(ResManagerTest, UnitedPriorityOverridesEveryNewRequest) {
  addBundle("a");
  cache().UnitePriority(true, ResPriority::Sync);
  int calls = 0;
  cache().Request("a", [&](const std::string&) { ++calls; }, ResPriority::Slow);
  // The request asked for Slow, so a callback before any step proves that the united Sync priority
  // was used.
  EXPECT_EQ(calls, 1);
}

TEST_F(ResManagerTest, MissingBundleIsRecordedAsNullAndGivesNullObjectsWithoutAMissingAssetError) {
  int calls = 0;
  cache().Request("ghost", [&](const std::string&) { ++calls; }, ResPriority::Sync);
  EXPECT_EQ(calls, 1);
  // A failed load still gets a record. The caller is answered, and later requests for the name
  // count as loaded.
  ASSERT_TRUE(loaded("ghost"));
  log.clear();
  LoadedObj obj = cache().GetLoadedObj("ghost");
  EXPECT_FALSE(obj);
  EXPECT_FALSE(log.contains("不存在资源"));
  // The reference is taken although the object is null, so callers return it just as they would
  // for a real bundle.
  EXPECT_EQ(refs("ghost"), 1);
}

TEST_F(ResManagerTest, GetLoadedObjCopiesSceneObjectsAndHandsOutOtherAssets) {
  addBundle("hero");
  cache().Request("hero", nullptr, ResPriority::Sync);
  LoadedObj a = cache().GetLoadedObj("hero");
  LoadedObj b = cache().GetLoadedObj("hero", "hero", engine::AssetType::Template);
  ASSERT_TRUE(a.go);
  ASSERT_TRUE(b.go);
  // Scene objects are copied per call, so the two callers can change or destroy theirs
  // independently.
  EXPECT_NE(a.go.get(), b.go.get());
  EXPECT_EQ(a.go->name(), "hero");
  EXPECT_EQ(a.go->transform().childCount(), 1u);
  auto text = cache().GetLoadedObj<engine::Asset>("hero", "hero.txt");
  ASSERT_TRUE(text);
  EXPECT_EQ(text->text(), "text of hero");
  // Two scene copies and the text asset: each call took one reference, whatever kind of asset it
  // gave.
  EXPECT_EQ(refs("hero"), 3);
}

TEST_F(ResManagerTest, KeptQuirksOfReferencesAndCallbacks) {
  addBundle("hero");
  cache().Request("hero", nullptr, ResPriority::Sync);
  // A missing asset still takes its reference.
  EXPECT_FALSE(cache().GetLoadedObj("hero", "nothing", engine::AssetType::Sprite));
  EXPECT_TRUE(log.contains("hero 中不存在资源：nothing >> 类型：Sprite"));
  EXPECT_EQ(refs("hero"), 1);
  // More returns than takes go below zero.
  cache().ReturnObj("hero");
  cache().ReturnObj("hero");
  // One reference taken and two returned: 1 - 2 = -1. The count is not clamped, so a surplus
  // return cancels a later take.
  EXPECT_EQ(refs("hero"), -1);
  // An asset request on a name not loaded never calls back.
  int calls = 0;
  cache().GetLoadedObjSync("other", "", std::nullopt, [&](auto&&...) { ++calls; });
  world.steps(5);
  EXPECT_EQ(calls, 0);
}

TEST_F(ResManagerTest, GetLoadedObjSyncHoldsAReferenceUntilTheAssetArrives) {
  addBundle("hero");
  cache().Request("hero", nullptr, ResPriority::Sync);
  std::vector<std::string> seen;
  auto cb = [&](const std::string& res, const std::string& dep, std::optional<engine::AssetType>) {
    seen.push_back(res + "/" + dep);
  };
  cache().GetLoadedObjSync("hero", "hero.txt", std::nullopt, cb);
  // Despite the name, the asset may arrive in a later step. The temporary reference keeps the
  // bundle from being unloaded meanwhile, and it is given back around the callback, so a caller
  // that wants to keep the bundle takes its own.
  EXPECT_EQ(refs("hero"), 1);
  ASSERT_TRUE(world.stepUntil([&] { return !seen.empty(); }));
  EXPECT_EQ(seen, std::vector<std::string>{"hero/hero.txt"});
  EXPECT_EQ(refs("hero"), 0);
  // Once loaded, the answer comes at once; an illegal priority is warned about.
  cache().GetLoadedObjSync("hero", "hero.txt", std::nullopt, cb, 9);
  EXPECT_EQ(seen.size(), 2u);
  EXPECT_TRUE(log.contains("资源加载优先级不合法"));
}

TEST_F(ResManagerTest, EmptyNamesAndUnknownNamesLogTheirMessages) {
  struct Case {
    const char* name;
    std::function<void(ResManager&)> call;
    LogType type;
    const char* text;
  };
  const std::vector<Case> cases = {
      {"Request", [](ResManager& m) { m.Request("", nullptr); }, LogType::Error, "ResManager.Request 资源名字为空"},
      {"ReturnObj", [](ResManager& m) { m.ReturnObj(""); }, LogType::Error, "ResManager.ReturnObj 资源名字为空"},
      {"ReturnObj unknown", [](ResManager& m) { m.ReturnObj("x"); }, LogType::Warning, "退还资源不在资源列表里：x"},
      {"AddRef unknown", [](ResManager& m) { m.AddRef("x"); }, LogType::Error, "找不到资源，无法添加引用 > x"},
      {"GetLoadedObj", [](ResManager& m) { m.GetLoadedObj(""); }, LogType::Error, "ResManager.GetLoadedObj 资源名字为空"},
      {"GetLoadedObj unknown", [](ResManager& m) { m.GetLoadedObj("x", "y"); }, LogType::Error,
       "没有你要的资源，请先Request资源:x,y"},
      {"LoadObjSync", [](ResManager& m) { m.LoadObjSync(""); }, LogType::Error, "ResManager.LoadObjSync 资源名字为空"},
      {"GetLoadedObjSync", [](ResManager& m) { m.GetLoadedObjSync("", "", std::nullopt, nullptr); }, LogType::Error,
       "ResManager.GetLoadedObjSync 资源名字为空"},
      {"LoadEditorAsset", [](ResManager& m) { m.LoadEditorAsset("a/b", std::nullopt); }, LogType::Error,
       "ResManager.LoadEditorAsset is editor only api"},
      {"AddConstRes", [](ResManager& m) { m.AddConstRes(""); }, LogType::Error, "ResManager.AddConstRes 资源名字为空"},
      {"RemoveConstRes", [](ResManager& m) { m.RemoveConstRes(""); }, LogType::Error,
       "ResManager.RemoveConstRes 资源名字为空"},
      {"GCObj", [](ResManager& m) { m.GCObj(""); }, LogType::Error, "ResManager.GCObj 资源名字为空"},
      {"GCObj unknown", [](ResManager& m) { m.GCObj("x"); }, LogType::Warning, "GC资源不在资源列表里：x"},
      {"GCByName", [](ResManager& m) { m.GCByName("", true, true); }, LogType::Error, "ResManager.GCByName 资源名字为空"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    log.clear();
    c.call(cache());
    // The comparison is exact, so a call may log one message of this type and no more.
    // LoadObjSync, for example, has to stop at the empty name itself: passing it on to Request
    // would add Request's own error.
    EXPECT_EQ(log.texts(c.type), std::vector<std::string>{c.text});
  }
  // The two queries answer false for an empty name.
  EXPECT_FALSE(cache().IsResLoaded(""));
  EXPECT_FALSE(cache().HasCache(""));
}

TEST_F(ResManagerTest, EmptyNameCallbacksAreCalledAtOnce) {
  // The start value differs from "" so that a callback given an empty name can be told from one
  // that did not run.
  std::string requested = "unset";
  cache().Request("", [&](const std::string& res) { requested = res; });
  EXPECT_EQ(requested, "");
  int assets = 0;
  cache().GetLoadedObjSync("", "dep", std::nullopt, [&](auto&&...) { ++assets; });
  // A caller waiting on the callback is released even though there is nothing to load. An unloaded
  // but non-empty name behaves differently and gets no call.
  EXPECT_EQ(assets, 1);
}

TEST_F(ResManagerTest, LoadObjSyncRequestsAsALogicRequestAndWarnsWhenNothingComes) {
  addBundle("hero");
  engine::Ref<engine::SceneObject> go = cache().LoadObjSync<engine::SceneObject>("hero");
  ASSERT_TRUE(go);
  // Being marked as a logic request makes the bundle a candidate for GCByTime, which leaves
  // dependency-only bundles alone.
  EXPECT_TRUE(tables().logicMap.count("hero"));
  EXPECT_EQ(refs("hero"), 1);
  log.clear();
  EXPECT_FALSE(cache().LoadObjSync("ghost"));
  EXPECT_TRUE(log.contains("ResManager.LoadObjSync 没有找到资源 >> ghost"));
}

TEST_F(ResManagerTest, LoadObjSyncOfABundleWithANewerServerVersionGivesTheLocalCopyAtOnce) {
  addBundle("hero");
  // With FullPackage false and server version 2 recorded, hero counts as outdated. A synchronous
  // call cannot wait for a download, so the local bundle is used and a message logged.
  ABManager::FullPackage = [] { return false; };
  ABManager::Singleton().SetServerVersion("hero", "", 2, "MD5");
  engine::Ref<engine::SceneObject> go = cache().LoadObjSync<engine::SceneObject>("hero");
  EXPECT_TRUE(go);
  EXPECT_TRUE(log.contains("服务器资源无法同步加载, 先从本地读取替代"));
  EXPECT_EQ(refs("hero"), 1);
  world.steps(30);  // the download goes on (and fails: no server) without touching the record
  EXPECT_EQ(refs("hero"), 1);
}

TEST_F(ResManagerTest, CallbacksThrowingAreLoggedAndTheOthersStillRun) {
  addBundle("a");
  int second = 0;
  cache().Request("a", [](const std::string&) { throw std::runtime_error("boom"); }, ResPriority::Slow);
  cache().Request("a", [&](const std::string&) { ++second; }, ResPriority::Slow);
  // Both callers share one task. The exception must be caught per callback, or the second caller
  // would wait for ever.
  ASSERT_TRUE(world.stepUntil([&] { return second == 1; }));
  EXPECT_TRUE(log.contains("boom"));
}

// --- dependency road faults -------------------------------------------------------------------

TEST_F(ResManagerTest, SelfDependencyAndCyclesAreLoggedAndTheRequestsComplete) {
  struct Case {
    const char* name;
    content::DepRecords deps;
    ResPriority priority;
  };
  const std::vector<Case> cases = {
      {"self", {{"a", {"a"}}}, ResPriority::Async},
      {"two", {{"a", {"b"}}, {"b", {"a"}}}, ResPriority::Async},
      {"three sync", {{"a", {"b"}}, {"b", {"c"}}, {"c", {"a"}}}, ResPriority::Sync},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ResManagerTestAccess::reset();
    // Resetting the cache's tables is not enough between cases: bundles the engine still holds
    // would carry over into the next one.
    for (auto& b : engine::Bundle::AllLoaded()) b->Unload(true);
    addBundle("a");
    addBundle("b");
    addBundle("c");
    // The table's own reader breaks cycles; set the records over it as a review table would.
    ResDepManager::Singleton().depConfMap.clear();
    for (const auto& [name, list] : c.deps) ResDepManager::Singleton().depConfMap[name] = list;
    log.clear();
    int calls = 0;
    cache().Request("a", [&](const std::string&) { ++calls; }, c.priority);
    // The step limit turns a request stuck on its own cycle into a failed check rather than an
    // endless wait.
    world.stepUntil([&] { return calls == 1; }, 100);
    EXPECT_EQ(calls, 1);
    EXPECT_GE(log.count(LogType::Error), 1u);
    EXPECT_TRUE(tables().loadingTaskMap.empty());
    // Every reference taken is one that an unload gives back.
    cache().GC(true);
    // A cycle would keep itself loaded if its closing edge took a reference: with a holding b and
    // b holding a, both stay at 1 and no pass could free them. An empty table shows that the edge
    // was cut without one.
    EXPECT_EQ(tables().loadedAssetsMap.size(), 0u);
    for (auto& [name, asset] : tables().loadedAssetsMap) ADD_FAILURE() << name << " left";
  }
}

TEST_F(ResManagerTest, RepeatedDependencyIsCountedOnceAndCompletes) {
  addBundle("a");
  addBundle("b");
  ResDepManager::Singleton().depConfMap["a"] = {"b", "b"};
  int calls = 0;
  cache().Request("a", [&](const std::string&) { ++calls; }, ResPriority::Sync);
  EXPECT_EQ(calls, 1);
  // The repeated name must neither take a second reference, which the unload might not give back,
  // nor leave the task waiting for a second arrival.
  EXPECT_EQ(refs("b"), 1);
}

TEST_F(ResManagerTest, LateDependencyCallbacksOfAFinishedTaskTakeNoReference) {
  // The upgrade registers a second callback on the dependency's task; the first one completes
  // the bundle synchronously, so the second reaches a task that has already finished.
  ManualSource source(true);
  setDeps({{"a", {"b"}}});
  int calls = 0;
  cache().Request("a", [&](const std::string&) { ++calls; }, ResPriority::Slow);
  // ManualSource(true) still holds this Slow load until deliver is called; the Sync load requested
  // below is served at once and overtakes it.
  EXPECT_EQ(source.count("b"), 1u);
  cache().Request("a", [&](const std::string&) {
    ++calls;
    // A new request inside the completion must get a task of its own.
    cache().Request("c", nullptr, ResPriority::Slow);
  }, ResPriority::Sync);
  EXPECT_EQ(calls, 2);
  EXPECT_EQ(refs("b"), 1);
  source.deliver("b");  // the first round's load of b arrives late
  // The late load of b finds a record already there. It is logged as a duplicate and leaves the
  // count alone.
  EXPECT_EQ(refs("b"), 1);
  EXPECT_TRUE(log.contains("==========资源加载重复了？？？？:b,ab.name="));
  EXPECT_TRUE(tables().loadingTaskMap.count("c"));
}

TEST_F(ResManagerTest, LateSecondArrivalAfterAnUnloadTakesNoDependencyReferences) {
  // d holds b; a's upgrade asks for a twice, and a's caller unloads a at the first arrival.
  ManualSource source;
  setDeps({{"a", {"b"}}, {"d", {"b"}}});
  cache().Request("d", nullptr, ResPriority::Slow);
  source.deliver("b");
  source.deliver("d");
  cache().Request("a", [&](const std::string& res) { cache().GCObj(res); }, ResPriority::Slow);
  cache().Request("a", nullptr, ResPriority::Async);
  ASSERT_EQ(source.count("a"), 2u);
  // d holds one reference, and a took another while its own bundle was still on the way: 1 + 1 =
  // 2.
  EXPECT_EQ(refs("b"), 2);
  // One deliver answers both pending loads of a. The first completes the task, and its caller
  // unloads a, which takes b from 2 to 1; the second then arrives with no task left.
  source.deliver("a");
  // The late arrival records a again, but took nothing on b: unloading it gives nothing back.
  ASSERT_TRUE(loaded("a"));
  EXPECT_EQ(refs("b"), 1);
  cache().GCObj("a");
  EXPECT_FALSE(loaded("a"));
  // Had the late record claimed b as its dependency, this unload would give back d's reference,
  // and b could go while d still needs it.
  EXPECT_EQ(refs("b"), 1);
  EXPECT_TRUE(loaded("d"));
}

TEST_F(ResManagerTest, SyncCompletionInsideInitKeepsTheTaskAlive) {
  ManualSource source(true);
  setDeps({{"a", {"b", "c"}}});
  std::vector<std::string> order;
  // The source serves everything at once, so this callback runs inside the Request call that is
  // still starting the task. GC then unloads bundles the task was working with, so the code that
  // continues after the callback must not rely on their records.
  cache().Request("a", [&](const std::string& res) {
    order.push_back(res);
    cache().ReturnObj("b");
    cache().GC(true);
  }, ResPriority::Sync);
  EXPECT_EQ(order, std::vector<std::string>{"a"});
  EXPECT_TRUE(tables().loadingTaskMap.empty());
}

TEST_F(ResManagerTest, CallbacksReenteringRequestReturnObjAndGC) {
  addBundle("a");
  addBundle("b");
  addBundle("c");
  setDeps({{"a", {"b"}}});
  int inner = 0;
  cache().Request("a", [&](const std::string& res) {
    LoadedObj go = cache().GetLoadedObj(res);
    // ASSERT_TRUE returns from the lambda alone. On failure inner stays 0, and the wait after the
    // request fails as well.
    ASSERT_TRUE(go.go);
    engine::destroyImmediate(go.go);
    cache().ReturnObj(res);
    // Unloads a (and, cascading, b) while a's completion is still running.
    cache().GC(true);
    EXPECT_FALSE(loaded("a"));
    EXPECT_FALSE(loaded("b"));
    // The earlier task for a is still finishing further up the stack. This request has to start a
    // fresh one, since a and b were just unloaded, and not attach itself to the old one.
    cache().Request("a", [&](const std::string&) { ++inner; }, ResPriority::Sync);
    cache().Request("c", [&](const std::string&) { cache().GCObj("c"); }, ResPriority::Sync);
  }, ResPriority::Async);
  ASSERT_TRUE(world.stepUntil([&] { return inner == 1; }));
  EXPECT_TRUE(loaded("a"));
  // b is a new record, so it counts just the reload's reference and nothing left from the first
  // round.
  EXPECT_EQ(refs("b"), 1);
  EXPECT_FALSE(loaded("c"));
}

// --- pools ------------------------------------------------------------------------------------

TEST_F(ResManagerTest, PoolKeepsTwentyCopiesAndTrimsWithReferences) {
  addBundle("hero");
  cache().Request("hero", nullptr, ResPriority::Sync);
  std::vector<engine::Ref<engine::SceneObject>> copies;
  for (int i = 0; i < 21; ++i) copies.push_back(cache().GetLoadedObj("hero").go);
  EXPECT_EQ(refs("hero"), 21);
  // Parking takes a reference and ReturnObj gives one back, so the first 20 rounds change nothing.
  // The 21st copy finds the pool full and is destroyed without taking one: 21 + 20 - 21 = 20.
  for (auto& go : copies) {
    cache().RecycleObj(go);
    cache().ReturnObj("hero");
  }
  // 20 parked (each holding a reference), the 21st destroyed.
  EXPECT_EQ(tables().cachePool["hero"].size(), 20u);
  EXPECT_FALSE(copies[20]);
  EXPECT_FALSE(copies[0]->activeSelf());
  EXPECT_EQ(refs("hero"), 20);
  // Lowering the limit trims existing pools at once, and a destroyed copy gives back its
  // reference: 20 - 15 = 5.
  cache().SetMaxCacheNum(5);
  EXPECT_EQ(tables().cachePool["hero"].size(), 5u);
  EXPECT_EQ(refs("hero"), 5);
  int alive = 0;
  // A Ref turns false once its object is destroyed, so this counts the survivors.
  for (auto& go : copies) alive += static_cast<bool>(go);
  EXPECT_EQ(alive, 5);
  // A parked copy comes back active, with its reference.
  engine::Ref<engine::SceneObject> again = cache().GetLoadedObj("hero").go;
  ASSERT_TRUE(again);
  EXPECT_TRUE(again->activeSelf());
  // Trimming kept the copies parked first, 0 to 4, and the pool hands out the one parked last,
  // which is copy 4.
  EXPECT_EQ(again.get(), copies[4].get());
  // The parked copy's reference passes to the caller, so the total stays 5: four parked and one in
  // use.
  EXPECT_EQ(refs("hero"), 5);
  EXPECT_TRUE(cache().HasCache("hero"));
}

TEST_F(ResManagerTest, RecycleDetachesTheCopyAndRefusesAParkedOne) {
  addBundle("hero");
  cache().Request("hero", nullptr, ResPriority::Sync);
  auto parent = world.createObject("parent");
  engine::Ref<engine::SceneObject> go = cache().GetLoadedObj("hero").go;
  go->transform().setParent(&parent->transform());
  cache().RecycleObj(go);
  // Without detaching, a parked copy would be destroyed along with its former parent.
  EXPECT_EQ(go->transform().parent(), nullptr);
  cache().RecycleObj(go);
  EXPECT_EQ(tables().cachePool["hero"].size(), 1u);
  // One reference from GetLoadedObj, which was not returned, and one from parking. The refused
  // second recycle added none; a double entry could hand the same copy to two callers.
  EXPECT_EQ(refs("hero"), 2);
  cache().RecycleObj(nullptr);
}

TEST_F(ResManagerTest, DestroyedParkedCopyDropsThePoolAndGivesBackItsReferences) {
  addBundle("hero");
  cache().Request("hero", nullptr, ResPriority::Sync);
  auto a = cache().GetLoadedObj("hero").go;
  auto b = cache().GetLoadedObj("hero").go;
  cache().RecycleObj(a);
  cache().RecycleObj(b);
  cache().ReturnObj("hero");
  cache().ReturnObj("hero");
  EXPECT_EQ(refs("hero"), 2);
  // b was parked last, so it is the copy the next GetLoadedObj reaches for.
  engine::destroyImmediate(b);
  engine::Ref<engine::SceneObject> fresh = cache().GetLoadedObj("hero").go;
  ASSERT_TRUE(fresh);
  EXPECT_NE(fresh.get(), a.get());
  EXPECT_FALSE(a);  // the rest of the pool went with it
  EXPECT_EQ(log.texts(LogType::Error), std::vector<std::string>{"缓存中的go已经被销毁: hero"});
  EXPECT_FALSE(cache().HasCache("hero"));
  // Two parked copies held 2 references. Dropping the pool gives both back, and the new copy takes
  // one: 2 - 2 + 1 = 1.
  EXPECT_EQ(refs("hero"), 1);  // only the fresh copy's
}

// A component that returns its bundle and trims the pools again when its copy is destroyed.
class ReturnOnDestroy : public engine::Component {
 protected:
  // Runs in the middle of the cache's own trimming, and changes what that code is working on: the
  // reference count, the pool itself, and the table, which gains a record when "other" loads.
  void onDestroy() override {
    ResManager::Singleton().ReturnObj("hero");
    ResManager::Singleton().ClearCache(0);
    ResManager::Singleton().Request("other", nullptr, ResPriority::Sync);
  }
};

TEST_F(ResManagerTest, DestroyHooksReenteringThePoolsDuringATrim) {
  // The registration is global to the process, so it is removed at the end. The test uses EXPECT
  // throughout because a failing ASSERT would return early and leave the type registered.
  engine::ComponentTypes::add("ReturnOnDestroy", [](const engine::JsonNode&) {
    return std::make_unique<ReturnOnDestroy>();
  });
  addBundle("hero", {{"ReturnOnDestroy", engine::JsonNode::object()}});
  addBundle("other");
  cache().Request("hero", nullptr, ResPriority::Sync);
  std::vector<engine::Ref<engine::SceneObject>> copies;
  for (int i = 0; i < 4; ++i) copies.push_back(cache().GetLoadedObj("hero").go);
  for (auto& go : copies) cache().RecycleObj(go);
  // Four references from taking the copies and four from parking them; nothing was returned.
  EXPECT_EQ(refs("hero"), 8);
  // The limit asks for one copy to stay, but the first destroyed copy's hook calls ClearCache(0),
  // which empties the pool from inside this trim. The outer trim must go by the pool as it is
  // then, not by a size or position read earlier.
  cache().ClearCache(1);
  EXPECT_FALSE(cache().HasCache("hero"));
  // Four copies' references and four hook returns.
  EXPECT_EQ(refs("hero"), 0);
  EXPECT_TRUE(loaded("other"));
  engine::ComponentTypes::remove("ReturnOnDestroy");
}

}  // namespace
}  // namespace harbor
