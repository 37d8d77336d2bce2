/*
 * Drives a world by explicit steps and checks the order of component hooks, activity in a
 * hierarchy, destruction, scene loads, time scaling, exceptions in hooks and posts from another
 * thread. Recorder components append "tag:hook" strings through a file-wide pointer that the
 * fixture aims at its own vector, so a test compares the vector with the expected order and clears
 * it between phases. Awake and enable land inside addComponent or setActive, while start and the
 * per-frame hooks wait for a step.
 */
#include "platform/engine/world.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/engine/console_log.h"
#include "platform/engine/main_thread.h"
#include "support/virtual_world.h"

namespace harbor::engine {
namespace {

using harbor::testing::VirtualWorld;

// Null outside a WorldTest; add() then drops the event.
std::vector<std::string>* g_events = nullptr;

class Recorder : public Component {
 public:
  explicit Recorder(std::string tag = "r") : m_tag(std::move(tag)) {}

 protected:
  void awake() override { add("awake"); }
  void onEnable() override { add("enable"); }
  void start() override { add("start"); }
  void update() override { add("update"); }
  void lateUpdate() override { add("late"); }
  void onGUI() override { add("gui"); }
  void onDisable() override { add("disable"); }
  void onDestroy() override { add("destroy"); }

 private:
  void add(const char* what) {
    if (g_events) g_events->push_back(m_tag + ":" + what);
  }
  std::string m_tag;
};

class WorldTest : public ::testing::Test {
 protected:
  // Members are built before this body runs, so the vector exists when its address is published.
  WorldTest() { g_events = &events; }
  // The body runs before vw and events are destroyed, so a hook fired while the world goes down
  // finds null rather than a dying vector.
  ~WorldTest() override { g_events = nullptr; }
  std::vector<std::string> events;
  VirtualWorld vw;
};

TEST_F(WorldTest, LifecycleHooksRunInFrameOrder) {
  auto obj = vw.createObject("a");
  obj->addComponent<Recorder>();
  EXPECT_EQ(events, (std::vector<std::string>{"r:awake", "r:enable"}));
  events.clear();
  vw.step();
  EXPECT_EQ(events, (std::vector<std::string>{"r:start", "r:update", "r:late", "r:gui"}));
  events.clear();
  vw.step();
  // start ran in the first step after the component was added and does not come back.
  EXPECT_EQ(events, (std::vector<std::string>{"r:update", "r:late", "r:gui"}));
  events.clear();
  destroy(obj);
  EXPECT_TRUE(obj);  // deferred: alive until the end of the frame
  vw.step();
  EXPECT_FALSE(obj);
  // The frame in which the object dies still runs its update, late and gui hooks; disable and
  // destroy follow them.
  EXPECT_EQ(events, (std::vector<std::string>{"r:update", "r:late", "r:gui", "r:disable", "r:destroy"}));
}

TEST_F(WorldTest, InactiveObjectDefersAwakeAndDeactivationDisables) {
  auto obj = vw.createObject("a");
  obj->setActive(false);
  auto& rec = obj->addComponent<Recorder>();
  vw.step();
  EXPECT_TRUE(events.empty());
  obj->setActive(true);
  // Awake, held back while the object was inactive, runs inside setActive itself, with no step in
  // between.
  EXPECT_EQ(events, (std::vector<std::string>{"r:awake", "r:enable"}));
  events.clear();
  obj->setActive(false);
  EXPECT_EQ(events, (std::vector<std::string>{"r:disable"}));
  EXPECT_FALSE(rec.isActiveAndEnabled());
}

TEST_F(WorldTest, ParentActivityFlowsToChildrenInOrder) {
  auto parent = vw.createObject("p");
  auto a = vw.createObject("a");
  auto b = vw.createObject("b");
  a->transform().setParent(&parent->transform());
  b->transform().setParent(&parent->transform());
  b->transform().setAsFirstSibling();
  // b was attached after a, so finding it at index 0 shows that the reorder took effect.
  EXPECT_EQ(parent->transform().child(0), &b->transform());
  parent->setActive(false);
  EXPECT_TRUE(a->activeSelf());
  EXPECT_FALSE(a->activeInHierarchy());
  parent->transform().setParent(&a->transform());  // a cycle is refused
  EXPECT_EQ(parent->transform().parent(), nullptr);
  destroyImmediate(parent);
  EXPECT_FALSE(a);
  EXPECT_FALSE(b);
}

TEST_F(WorldTest, RefReadsGoneAfterImmediateDestroyOfComponent) {
  auto obj = vw.createObject("a");
  Ref<Recorder> rec = &obj->addComponent<Recorder>();
  destroyImmediate(rec);
  EXPECT_FALSE(rec);
  EXPECT_EQ(rec.get(), nullptr);
  EXPECT_EQ(obj->getComponent<Recorder>(), nullptr);
  EXPECT_EQ(events.back(), "r:destroy");
}

TEST_F(WorldTest, LoadSceneKeepsOnlySurvivors) {
  auto keep = vw.createObject("keep");
  keep->dontDestroyOnLoad();
  auto child = vw.createObject("child");
  // child is never marked itself; it survives the load through its parent.
  child->transform().setParent(&keep->transform());
  auto gone = vw.createObject("gone");
  vw->loadScene();
  EXPECT_TRUE(keep);
  EXPECT_TRUE(child);
  EXPECT_FALSE(gone);
  EXPECT_EQ(vw->find("keep"), keep.get());
}

TEST_F(WorldTest, TimeScaleScalesGameTimeOnly) {
  vw->setTimeScale(0.5f);
  vw.step(0.2f);
  // 0.2 s of real time at scale 0.5 gives 0.1 s of game time; the unscaled values keep 0.2.
  EXPECT_FLOAT_EQ(vw->deltaTime(), 0.1f);
  EXPECT_FLOAT_EQ(vw->unscaledDeltaTime(), 0.2f);
  EXPECT_NEAR(vw->time(), 0.1, 1e-6);
  EXPECT_NEAR(vw->realtimeSinceStartup(), 0.2, 1e-6);
  EXPECT_EQ(vw->frameCount(), 1u);
  EXPECT_FLOAT_EQ(Time::deltaTime(), 0.1f);
}

TEST_F(WorldTest, HookExceptionIsLoggedAndFrameGoesOn) {
  struct Thrower : Component {
    void update() override { throw std::runtime_error("boom"); }
  };
  LogCapture log;
  auto obj = vw.createObject("t");
  obj->addComponent<Thrower>();
  obj->addComponent<Recorder>();
  vw.step();
  EXPECT_TRUE(log.contains("boom"));
  // The Recorder sits on the same object and was added after the Thrower, so its update shows that
  // one failing hook does not stop the others.
  EXPECT_NE(std::find(events.begin(), events.end(), "r:update"), events.end());
}

TEST_F(WorldTest, MainThreadQueueRunsPostsFromOtherThreadsInTheFrame) {
  int ran = 0;
  bool onMain = false;
  std::thread t([&] { postToMainThread([&] { ++ran; onMain = isMainThread(); }); });
  // Joining first means the post is already queued and ran can be read without a race.
  t.join();
  EXPECT_FALSE(ran);
  vw.step();
  EXPECT_EQ(ran, 1);
  EXPECT_TRUE(onMain);
}

}  // namespace
}  // namespace harbor::engine
