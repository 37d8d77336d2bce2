// Spawners: tag fixes of spawn points, delayed loads with their references, the waypoint
// registry, and the two random scatterers on seeded draws and virtual time.

#include <cmath>
#include <set>
#include <vector>

#include <gtest/gtest.h>

#include "platform/engine/random.h"
#include "platform/engine/scene_query.h"
#include "scene/delay_spawner.h"
#include "scene/random_instance.h"
#include "scene/spawner_manager.h"
#include "scene/way_point_mgr.h"
#include "support/rescache_fixture.h"

namespace harbor {

// Spawner components are added, their fields filled in, and the world stepped, as they begin their
// work in a step; what they made is then read from the children of their parent, the reference
// counts and their own counters. Random draws come from the shared engine::Random, whose state
// outlives a test, so tests that depend on particular draws seed it first. This type gives the
// tests a way to RandomInstance::draw. It stands outside the unnamed namespace so that the class
// can name it as a friend.
struct RandomInstanceTestAccess {
  // The previous value comes in as last, so a test can choose what counts as a repeat without
  // creating a component.
  static engine::Vec3 draw(const engine::Vec3& a, const engine::Vec3& b, float step, const engine::Vec3& last) {
    return RandomInstance::draw(a, b, step, last);
  }
};

namespace {

using engine::Vec3;

class SpawnerTest : public ::testing::Test, public testing::ResCacheWorld {
 protected:
  engine::Ref<engine::SceneObject> child(const engine::Ref<engine::SceneObject>& parent, const std::string& name) {
    auto c = world.createObject(name);
    c->transform().setParent(&parent->transform());
    return c;
  }
  // Clones made so far: children of `parent` other than the template itself.
  static std::vector<engine::SceneObject*> clones(const engine::SceneObject& parent, const engine::SceneObject& templet) {
    std::vector<engine::SceneObject*> out;
    for (engine::Transform* t : parent.transform().children())
      if (&t->sceneObject() != &templet) out.push_back(&t->sceneObject());
    return out;
  }
};

TEST_F(SpawnerTest, FixPosMovesActiveSpawnPointsByTagLastFirst) {
  auto root = world.createObject("spawners");
  auto& manager = root->addComponent<SpawnerManager>();
  EXPECT_EQ(SpawnerManager::Singleton.get(), &manager);
  auto p1 = child(root, "p1");
  p1->transform().setLocalPosition({1, 0, 0});
  auto& fix1 = p1->addComponent<SpawnerPosFix>();
  // Two entries have the tag "boss". The first one counts, so p1 goes to z 5 and never to (9, 9,
  // 9).
  fix1.fixList = {{"boss", {0, 0, 5}}, {"boss", {9, 9, 9}}, {"wave", {0, 2, 0}}};
  auto p2 = child(p1, "p2");
  auto& fix2 = p2->addComponent<SpawnerPosFix>();
  fix2.fixList = {{"boss", {0, 1, 0}}};
  auto off = child(root, "off");
  off->addComponent<SpawnerPosFix>().fixList = {{"boss", {3, 3, 3}}};
  // Switched off after its component was added, so it takes part in no FixPos although its tag
  // matches.
  off->setActive(false);
  // Parenting kept p2's local position of zero, which puts it at p1's place in the world. No step
  // has run yet, so orgPos is recorded as soon as the component is added.
  EXPECT_EQ(fix2.orgPos, Vec3(1, 0, 0));

  manager.FixPos("nobody");
  EXPECT_EQ(p1->transform().position(), Vec3(1, 0, 0));
  EXPECT_EQ(p2->transform().position(), Vec3(1, 0, 0));

  // p2 (found last) moves first, to its own origin + offset; then p1 moves and carries p2 along.
  manager.FixPos("boss");
  EXPECT_EQ(p1->transform().position(), Vec3(1, 0, 5));
  // First p2 goes to (1, 0, 0) + (0, 1, 0) = (1, 1, 0), then p1 moves by 5 along z and takes it to
  // (1, 1, 5). In the opposite order p2 would be set back to z 0.
  EXPECT_EQ(p2->transform().position(), Vec3(1, 1, 5));
  EXPECT_EQ(off->transform().localPosition(), Vec3::zero());
  // Offsets are from the original position, not cumulative.
  manager.FixPos("wave");
  // Added to where p1 stood after "boss", the offset would have given (1, 2, 5).
  EXPECT_EQ(p1->transform().position(), Vec3(1, 2, 0));
}

TEST_F(SpawnerTest, DelaySpawnerLoadsOnTimeAndGivesEachReferenceBack) {
  addBundle("tree");
  auto host = world.createObject("host");
  auto parent = world.createObject("forest");
  parent->transform().setLocalPosition({10, 0, 0});
  auto& spawner = host->addComponent<DelaySpawner>();
  // Each entry is a delay, a resource name and an optional parent.
  spawner.delays = {{0, "tree", &parent->transform()}, {1.0f, "tree", {}}, {0.5f, "", {}}, {0.5f, "missing", {}}};
  world.step();  // start: the delay-0 entry loads in its first step
  EXPECT_EQ(spawner.loadedResList, std::vector<std::string>{"tree"});
  EXPECT_EQ(refs("tree"), 1);
  ASSERT_EQ(parent->transform().childCount(), 1u);
  // Zero relative to the parent, so the copy stands at x 10 in the world.
  EXPECT_EQ(parent->transform().child(0)->localPosition(), Vec3::zero());
  world.stepFor(0.6);
  // A name is listed even when its load fails, and the order is that of loading, not of the delays
  // list: the second "tree" is still waiting.
  EXPECT_EQ(spawner.loadedResList, (std::vector<std::string>{"tree", "missing"}));
  // Brings the time to about 1.1, past the entry with delay 1.
  world.stepFor(0.5);
  EXPECT_EQ(spawner.loadedResList, (std::vector<std::string>{"tree", "missing", "tree"}));
  EXPECT_EQ(refs("tree"), 2);
  EXPECT_EQ(spawner.corList.size(), 3u);

  engine::destroy(host);
  world.step();
  // The list holds "tree" twice, once per reference, and both are given back when the spawner
  // goes.
  EXPECT_EQ(refs("tree"), 0);
}

TEST_F(SpawnerTest, DelaySpawnerDestroyedEarlyStopsItsWaitsAndLoadsNothingMore) {
  addBundle("rock");
  auto host = world.createObject("host");
  auto& spawner = host->addComponent<DelaySpawner>();
  auto gone = world.createObject("gone");
  spawner.delays = {{0.5f, "rock", &gone->transform()}};
  world.step();
  // The parent disappears while the entry is still waiting. The load goes ahead all the same.
  engine::destroyImmediate(gone);
  world.stepFor(0.6);  // parent gone: the copy stays a root
  EXPECT_EQ(refs("rock"), 1);
  EXPECT_NE(world->find("rock"), nullptr);
  auto host2 = world.createObject("host2");
  host2->addComponent<DelaySpawner>().delays = {{5, "rock", {}}};
  world.step();
  engine::destroy(host2);
  // Longer than the delay of 5, so a wait that had survived its owner would show up as a second
  // reference.
  world.stepFor(6);
  EXPECT_EQ(refs("rock"), 1);
  engine::destroy(host);
  // The copy is a root and not a child of the host, yet its reference is held by the spawner and
  // returned with it.
  world.step();
  EXPECT_EQ(refs("rock"), 0);
}

TEST_F(SpawnerTest, RandomInstanceMakesNumClonesRandomTimeApart) {
  // A fixed seed makes every run draw the same positions.
  engine::Random::shared().initState(11);
  auto host = world.createObject("host");
  auto templet = child(host, "templet");
  auto& scatter = host->addComponent<RandomInstance>();
  scatter.Templet(templet);
  scatter.RandomTime = 0.5f;
  scatter.Num = 3;
  scatter.PosQuater = 0.5f;
  scatter.RandomPos1 = {-4, 0, -4};
  scatter.RandomPos2 = {4, 0, 4};
  world.step();
  std::vector<double> times;
  size_t seen = 0;
  // 400 steps of 0.01 make 4 seconds, far more than three clones 0.5 apart need, so a fourth one
  // would be noticed.
  for (int i = 0; i < 400; ++i) {
    world.step(0.01f);
    size_t now = clones(*host, *templet).size();
    // The time is noted when the count changes, so it is exact to one step of 0.01; the tolerance
    // of 0.02 below allows for that at both ends.
    if (now != seen) times.push_back(world->time());
    seen = now;
  }
  ASSERT_EQ(clones(*host, *templet).size(), 3u);
  ASSERT_EQ(times.size(), 3u);
  EXPECT_NEAR(times[1] - times[0], 0.5, 0.02);
  EXPECT_NEAR(times[2] - times[1], 0.5, 0.02);
  // Despite its name this counts the clones made, not seconds.
  EXPECT_EQ(scatter.timeNow, 3);
  // No draw can give this x, so the first clone never looks like a repeat.
  Vec3 previous{1e9f, 0, 0};
  for (engine::SceneObject* c : clones(*host, *templet)) {
    Vec3 p = c->transform().localPosition();
    // PosQuater is the grid on which positions fall. Multiples of 0.5 are exact in a float, so the
    // remainder can be compared with 0 directly.
    EXPECT_EQ(std::fmod(p.x, 0.5f), 0.0f);
    EXPECT_LE(std::fabs(p.x), 4);
    EXPECT_EQ(p.y, 0);
    EXPECT_NE(p.x, previous.x);  // a repeat is drawn again on a wide axis
    previous = p;
  }
}

TEST_F(SpawnerTest, RandomInstanceWithNumZeroClonesUntilDestroyed) {
  auto host = world.createObject("host");
  auto templet = child(host, "templet");
  auto& scatter = host->addComponent<RandomInstance>();
  scatter.Templet(templet);
  scatter.RandomTime = 0.1f;
  scatter.RotQuater = 90;
  scatter.RandomRot1 = {0, 360, 0};
  world.step();
  world.stepFor(1.05);
  size_t made = clones(*host, *templet).size();
  // 1.05 seconds at 0.1 apart allow about ten clones; the lower bound leaves room for rounding to
  // whole steps.
  EXPECT_GE(made, 9u);
  host->setActive(false);  // the timer runs on while inactive
  world.stepFor(0.5);
  // timeNow has gone on rising past the number made before the object was switched off.
  EXPECT_GT(static_cast<size_t>(scatter.timeNow), made);
  engine::Ref<RandomInstance> ref(scatter);
  engine::destroy(host);
  world.stepFor(0.5);  // the pending clone call ends with its owner
  EXPECT_FALSE(ref);
}

TEST_F(SpawnerTest, StepWiderThanHalfTheSpanGivesZeroWithoutRedrawing) {
  engine::Random::shared().initState(3);
  // In each case last equals the expected zero. On a wide axis such a repeat would be drawn again,
  // but here there is nothing else to draw, so it has to be accepted.
  struct Case {
    const char* name;
    Vec3 from, to;
    float step;
    Vec3 last;
  } cases[] = {
      {"span below the step", {0.4f, 0, 0}, {0, 0, 0}, 0.5f, {0, 0, 0}},
      {"span of two steps", {1, 1, 1}, {0, 0, 0}, 0.5f, {0, 0, 0}},
      {"zero span", {2, 2, 2}, {2, 2, 2}, 1, {0, 0, 0}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Vec3 v = RandomInstanceTestAccess::draw(c.from, c.to, c.step, c.last);
    EXPECT_EQ(v, Vec3::zero());
  }
  // trunc, not floor: negative draws round toward zero.
  std::set<float> seen;
  // Only x is wide enough to vary, and a last value of 99 can never be drawn, so no draw is
  // repeated. For example -2.4 becomes -2, where floor would make it -3.
  for (int i = 0; i < 200; ++i) seen.insert(RandomInstanceTestAccess::draw({3, 0, 0}, {-3, 0, 0}, 1, {99, 0, 0}).x);
  EXPECT_EQ(seen, (std::set<float>{-2, -1, 0, 1, 2}));  // ±3 only at r exactly 0 or 1
}

TEST_F(SpawnerTest, TempletMustBeBelowTheObject) {
  auto host = world.createObject("host");
  auto stranger = world.createObject("stranger");
  auto& scatter = host->addComponent<RandomInstance>();
  // The setter refuses an object that is not below the host, and logs it.
  scatter.Templet(stranger);
  EXPECT_FALSE(scatter.Templet());
  EXPECT_TRUE(log.contains(RandomCloner::kNotAChild));
  // Set directly (as the editor does) and checked at start: nothing is cloned.
  scatter.templet = stranger;
  scatter.RandomTime = 0.1f;
  scatter.PosQuater = 1;
  world.stepFor(0.5);
  // Writing the field skips the setter's check, so the one made at start has to clear it.
  EXPECT_FALSE(scatter.templet);
  EXPECT_EQ(stranger->transform().childCount(), 0u);
  EXPECT_EQ(engine::componentsOf<RandomInstance>(world.world()).size(), 1u);
}

TEST_F(SpawnerTest, RoRandomInstanceScattersOnASeededEllipseInOneCycle) {
  auto host = world.createObject("host");
  auto templet = child(host, "templet");
  templet->transform().setLocalPosition({0, 1, 0});
  auto& ro = host->addComponent<RoRandomInstance>();
  ro.Templet(templet);
  ro.Num = 6;
  ro.a = 4;
  ro.b = 2;
  ro.RandomTime = 0.1f;
  ro.rotRange = {10, 20};
  // Seeded right before the step in which the points are drawn, so that no other draw comes in
  // between and shifts the sequence.
  engine::Random::shared().initState(99);
  world.step();
  ASSERT_EQ(ro.posList.size(), 6u);

  // The same draws by hand: r1 then r2 per point, then the cyclic shuffle.
  engine::Random r(99);
  std::vector<Vec3> expected;
  for (int i = 0; i < 6; ++i) {
    float angle = 360.0f / 6 * static_cast<float>(i);
    // The declarators are evaluated from left to right, so r1 takes the first draw and r2 the
    // second. Swapping them would change every expected point.
    float r1 = r.value(), r2 = r.value();
    expected.push_back({std::cos(angle) * 4 * r1, 0, std::sin(angle) * 2 * r2});
  }
  std::vector<size_t> perm = {0, 1, 2, 3, 4, 5};
  // range leaves out its upper end, so each place is swapped with a lower one and never with
  // itself; for i = 1 the partner can only be 0. This is what makes the permutation a single
  // cycle.
  for (size_t i = 1; i < 6; ++i) std::swap(perm[i], perm[static_cast<size_t>(r.range(0, static_cast<int>(i)))]);
  for (size_t i = 0; i < 6; ++i) {
    EXPECT_EQ(ro.posList[i], expected[perm[i]]);
  }
  // One cycle: following the permutation from 0 visits every entry before returning.
  size_t at = 0, steps = 0;
  do {
    at = perm[at];
    ++steps;
  } while (at != 0 && steps < 10);
  // Fewer than 6 steps would mean that the walk came back to 0 early and that some entries lie on
  // another cycle.
  EXPECT_EQ(steps, 6u);

  // Six clones 0.1 apart need about 0.6 seconds; the rest of the second shows that no more follow.
  world.stepFor(1.0);
  auto made = clones(*host, *templet);
  ASSERT_EQ(made.size(), 6u);
  for (size_t i = 0; i < made.size(); ++i) {
    // Clones take the points in list order, each added to the template's own local position, hence
    // the y of 1.
    EXPECT_EQ(made[i]->transform().localPosition(), Vec3(0, 1, 0) + ro.posList[i]);
    float yaw = made[i]->transform().localEulerAngles().y;
    // The angle is read back from a rotation, so the range of 10 to 20 is widened by 0.01 for
    // rounding.
    EXPECT_GE(yaw, 9.99f);
    EXPECT_LE(yaw, 20.01f);
  }
  EXPECT_EQ(ro.timeNow, 6);
}

TEST_F(SpawnerTest, RoRandomInstanceWithNumZeroMakesNothing) {
  auto host = world.createObject("host");
  auto templet = child(host, "templet");
  auto& ro = host->addComponent<RoRandomInstance>();
  ro.Templet(templet);
  ro.RandomTime = 0.1f;
  world.stepFor(0.5);
  // Zero means none here, whereas for RandomInstance it means without limit.
  EXPECT_TRUE(ro.posList.empty());
  EXPECT_TRUE(clones(*host, *templet).empty());
}

TEST_F(SpawnerTest, TemplatesBuildSpawnersWithReferencesInsideTheCopy) {
  // The types have to be registered before the template is instantiated, since the JSON refers to
  // them by name.
  SpawnerManager::RegisterComponentType();
  SpawnerPosFix::RegisterComponentType();
  DelaySpawner::RegisterComponentType();
  WayPointMgr::RegisterComponentType();
  RandomInstance::RegisterComponentType();
  RoRandomInstance::RegisterComponentType();
  // Object references are written as paths from the root of the template, so "a/b" is the
  // grandchild of level.
  auto json = engine::JsonNode::parse(R"({"name":"level","components":[
      {"type":"SpawnerManager"},
      {"type":"WayPointMgr","fields":{"points":[{"born":"a","wayPoints":["a/b","missing"]}],"playerPoint":{"born":"a/b"}}},
      {"type":"DelaySpawner","fields":{"delays":[{"delay":2,"resName":"x","parent":"a"}]}},
      {"type":"RandomInstance","fields":{"templet":"a/b","RandomTime":1,"Num":2,"PosQuater":0.5,"RandomPos1":[1,0,0]}},
      {"type":"RoRandomInstance","fields":{"templet":"a","Num":4,"a":2,"b":3,"rotRange":[5,6]}}],
    "children":[{"name":"a","components":[{"type":"SpawnerPosFix","fields":{"fixList":[{"name":"t","fixPos":[0,1,0]}]}}],
                 "children":[{"name":"b"}]}]})");
  ASSERT_TRUE(json);
  engine::TemplateNode node;
  ASSERT_TRUE(engine::TemplateNode::FromJson(*json, node));
  auto level = engine::instantiate(engine::SceneTemplate("level", json->dump(), node));
  ASSERT_TRUE(level);
  auto* a = engine::findChildByPath(*level, "a");
  auto* b = engine::findChildByPath(*level, "a/b");
  auto* mgr = level->getComponent<WayPointMgr>();
  ASSERT_NE(mgr, nullptr);
  // The copy's component has made itself the singleton, without any step of the world.
  EXPECT_EQ(WayPointMgr::Singleton.get(), mgr);
  ASSERT_EQ(mgr->points.size(), 1u);
  EXPECT_EQ(mgr->points[0].born.get(), &a->transform());
  ASSERT_EQ(mgr->points[0].wayPoints.size(), 2u);
  EXPECT_EQ(mgr->points[0].wayPoints[0].get(), &b->transform());
  // A path that leads nowhere leaves an empty reference in its place, so the other entries keep
  // their indexes.
  EXPECT_FALSE(mgr->points[0].wayPoints[1]);
  EXPECT_EQ(mgr->playerPoint.born.get(), &b->transform());
  auto* delay = level->getComponent<DelaySpawner>();
  ASSERT_EQ(delay->delays.size(), 1u);
  EXPECT_EQ(delay->delays[0].parent.get(), &a->transform());
  EXPECT_EQ(delay->delays[0].delay, 2);
  auto* ri = level->getComponent<RandomInstance>();
  // A grandchild is accepted as the template too; it need not be a direct child.
  EXPECT_EQ(ri->templet.get(), b);
  EXPECT_EQ(ri->Num, 2);
  EXPECT_EQ(ri->RandomPos1, Vec3(1, 0, 0));
  auto* ro = level->getComponent<RoRandomInstance>();
  EXPECT_EQ(ro->templet.get(), a);
  EXPECT_EQ(ro->rotRange, (engine::Vec2{5, 6}));
  // Not given in the JSON, so this is the default, which loading left alone.
  EXPECT_EQ(ro->angleRange, (engine::Vec2{0, 360}));
  ASSERT_NE(a->getComponent<SpawnerPosFix>(), nullptr);
  SpawnerManager::Singleton->FixPos("t");
  EXPECT_EQ(a->transform().position(), Vec3(0, 1, 0));
  // The registry is shared by the whole process, so the types are taken out again for the tests
  // that follow.
  for (const char* type : {"SpawnerManager", "SpawnerPosFix", "DelaySpawner", "WayPointMgr", "RandomInstance", "RoRandomInstance"})
    engine::ComponentTypes::remove(type);
}

}  // namespace
}  // namespace harbor
