/*
 * Drives CoroutineManager through virtual frames and checks when delayed calls and routines run,
 * pause, stop and leave the manager's table. The fixture gives each test a new world with one
 * scene object that carries the component; vw.step moves time on by one frame, and
 * CoroutineManagerTestAccess::count tells whether an id is still in the table. Starting a task
 * already runs its first part inside the call, so the frame counts below begin after that. Tests
 * that expect error lines open a LogCapture before the calls that produce them.
 */
#include "core/coroutine_manager.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "platform/engine/console_log.h"
#include "platform/engine/traced_error.h"
#include "support/coroutine_manager_test_access.h"
#include "support/virtual_world.h"

namespace harbor {
namespace {

using engine::LogCapture;
using engine::LogType;
using harbor::testing::VirtualWorld;

class CoroutineManagerTest : public ::testing::Test {
 protected:
  // Keep these three in this order: host is made from vw and cm from host, and members are
  // initialized as declared.
  VirtualWorld vw;
  engine::Ref<engine::SceneObject> host = vw.createObject("launcher");
  CoroutineManager& cm = host->addComponent<CoroutineManager>();
};

TEST_F(CoroutineManagerTest, DelaysRunAtTheRightFrame) {
  struct Case {
    const char* name;
    float delay;
    bool realTime;
    float timeScale;
    // Scaled waits advance by dt times the time scale: a delay of 1 at scale 0.5 gains 0.05 a
    // frame and needs 20 frames. Real-time waits ignore the scale, so even at scale 0 the same
    // delay takes 10.
    int frames;  // frames stepped (dt 0.1) before the call; 0 = inside the call
  };
  const Case cases[] = {
      {"negative runs inside the call", -1, false, 1, 0},
      {"zero runs on the next frame", 0, false, 1, 1},
      {"scaled wait under time scale 0.5", 1, false, 0.5f, 20},
      {"real-time wait under time scale 0", 1, true, 0, 10},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    vw->setTimeScale(c.timeScale);
    int calls = 0;
    int64_t id = c.realTime ? cm.realTimeDelayCall(c.delay, [&] { ++calls; }) : cm.delayedCall(c.delay, [&] { ++calls; });
    EXPECT_GT(id, 0);
    int frames = 0;
    // The cap of 100 turns a call that never comes into a failed expectation instead of an endless
    // loop.
    while (calls == 0 && frames < 100) {
      vw.step(0.1f);
      ++frames;
    }
    EXPECT_EQ(frames, c.frames);
    EXPECT_EQ(calls, 1);
    // Three more seconds of frames show that the call is not repeated.
    vw.steps(30, 0.1f);
    EXPECT_EQ(calls, 1);
  }
}

TEST_F(CoroutineManagerTest, DelayedCallWithParamPassesIt) {
  std::string got;
  cm.delayedCall(-1, [&](const std::string& s) { got = s; }, std::string("payload"));
  EXPECT_EQ(got, "payload");
  std::function<void(int)> none;
  EXPECT_GT(cm.realTimeDelayCall(-1, none, 3), 0);  // a null callback is skipped
}

TEST_F(CoroutineManagerTest, IdsGrowAndInactiveObjectConsumesNone) {
  int64_t a = cm.delayedCall(5, [] {});
  int64_t b = cm.delayedCall(5, [] {});
  EXPECT_EQ(b, a + 1);
  host->setActive(false);
  // A refused call returns -1 and uses up no id, so the next accepted one is b + 1. newId draws
  // from the same counter, hence b + 2 at the end.
  EXPECT_EQ(cm.delayedCall(5, [] {}), -1);
  host->setActive(true);
  EXPECT_EQ(cm.delayedCall(5, [] {}), b + 1);
  EXPECT_EQ(cm.newId(), b + 2);
}

TEST_F(CoroutineManagerTest, FinishedTaskLeavesTheTableOnTheWrappersNextStep) {
  int64_t id = cm.delayedCall(0.5f, [] {});
  vw.step(0.5f);  // the call runs; the wrapper still waits on the last wait
  EXPECT_EQ(CoroutineManagerTestAccess::count(id), 1u);
  vw.step(0.5f);
  EXPECT_EQ(CoroutineManagerTestAccess::count(id), 0u);
}

// The wait keeps running while the task is paused: 30 steps of 0.1 take it past its 1 second, so
// one frame after the resume is enough. A wait restarted on resume would need 10.
TEST_F(CoroutineManagerTest, PausedPastExpiryFiresOnlyAfterResume) {
  int calls = 0;
  int64_t id = cm.delayedCall(1, [&] { ++calls; });
  cm.pauseCoroutine(id);
  vw.steps(30, 0.1f);
  EXPECT_EQ(calls, 0);
  cm.resumeCoroutine(id);
  vw.step(0.1f);
  EXPECT_EQ(calls, 1);
}

TEST_F(CoroutineManagerTest, UnknownIdsArePausedWithAnErrorAndStoppedSilently) {
  LogCapture log;
  // Stopping an unknown id is a silent no-op, which lets callers stop a task that may already have
  // ended. Pausing and resuming report one error each.
  cm.stopCoroutine(42);
  cm.stopCoroutine(-1);
  EXPECT_TRUE(log.entries().empty());
  cm.pauseCoroutine(42);
  cm.resumeCoroutine(42);
  EXPECT_EQ(log.texts(LogType::Error), (std::vector<std::string>{"coroutine: 42 is not exist!", "coroutine: 42 is not exist!"}));
}

TEST_F(CoroutineManagerTest, StopEndsTheTaskAndReleasesIt) {
  auto token = std::make_shared<int>();
  int calls = 0;
  int64_t id = cm.delayedCall(1, [&, token] { ++calls; });
  // One reference is the test's own, the other sits in the stored callback. The count falls to 1
  // with no frame in between, so stopping frees the captures at once.
  EXPECT_EQ(token.use_count(), 2);
  cm.stopCoroutine(id);
  EXPECT_EQ(token.use_count(), 1);
  EXPECT_EQ(CoroutineManagerTestAccess::count(id), 0u);
  vw.steps(20, 0.1f);
  EXPECT_EQ(calls, 0);
}

// A host body that fails on its second step and can continue afterwards.
struct Flaky : engine::RoutineBody {
  int steps = 0;
  // A member, because current() hands out a reference that has to outlive the call.
  engine::Wait w;
  bool step() override {
    ++steps;
    if (steps == 2) throw engine::TracedError("flaky failed", "at Flaky.step");
    return steps < 4;
  }
  const engine::Wait& current() const override { return w; }
};

TEST_F(CoroutineManagerTest, ThrowingHostBodyIsLoggedAndSteppedAgain) {
  LogCapture log;
  auto body = std::make_shared<Flaky>();
  int64_t id = cm.startCoroutine(body);
  // The first step runs inside startCoroutine, the second throws in frame one and the third runs
  // in frame two, which gives 3. The fourth returns false, so the later frames leave the count at
  // 4.
  vw.steps(2);
  EXPECT_EQ(body->steps, 3);
  EXPECT_EQ(log.texts(LogType::Error), (std::vector<std::string>{"flaky failed\nat Flaky.step"}));
  vw.steps(3);
  EXPECT_EQ(body->steps, 4);
  EXPECT_EQ(CoroutineManagerTestAccess::count(id), 0u);
}

TEST_F(CoroutineManagerTest, BodyThatCannotContinueIsRemovedWithOneErrorLine) {
  LogCapture log;
  // A C++ coroutine that has let an exception escape is finished and must not be resumed, unlike
  // the Flaky body above. The manager therefore has to drop it, and ten frames still give a single
  // error.
  auto dies = []() -> engine::Routine {
    co_yield engine::wait::nextFrame();
    throw std::runtime_error("dead coroutine");
  };
  int64_t id = cm.startCoroutine(dies());
  vw.steps(10);
  EXPECT_EQ(log.count(LogType::Error), 1u);
  EXPECT_EQ(CoroutineManagerTestAccess::count(id), 0u);
}

TEST_F(CoroutineManagerTest, NestedRoutineRunsToItsEndBeforeTheTaskGoesOn) {
  std::vector<std::string> trace;
  // Both lambdas capture by reference, and a coroutine reaches its captures through the closure
  // object, so child and parent must stay in scope while their routines run.
  auto child = [&]() -> engine::Routine {
    trace.push_back("child 1");
    co_yield engine::wait::nextFrame();
    trace.push_back("child 2");
  };
  auto parent = [&]() -> engine::Routine {
    trace.push_back("parent 1");
    co_yield child();
    trace.push_back("parent 2");
    co_yield engine::wait::nextFrame();
    trace.push_back("parent 3");
  };
  int64_t id = cm.startCoroutine(parent());
  EXPECT_EQ(trace, (std::vector<std::string>{"parent 1", "child 1"}));
  cm.pauseCoroutine(id);  // the nested routine is the engine's: it still runs to its end
  vw.step();
  EXPECT_EQ(trace, (std::vector<std::string>{"parent 1", "child 1", "child 2"}));
  vw.steps(3);
  EXPECT_EQ(trace.size(), 3u);
  cm.resumeCoroutine(id);
  vw.step();
  // Only one frame has passed since the resume, so the parent stands at its second yield and
  // "parent 3" is not reached.
  EXPECT_EQ(trace, (std::vector<std::string>{"parent 1", "child 1", "child 2", "parent 2"}));
}

TEST_F(CoroutineManagerTest, TaskEndedByTheEngineLeavesTheTable) {
  struct Case {
    const char* name;
    bool deactivate;  // else a nested routine raises
  };
  const Case cases[] = {{"nested routine raises", false}, {"scene object deactivated", true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    LogCapture log;
    auto child = []() -> engine::Routine {
      co_yield engine::wait::nextFrame();
      throw std::runtime_error("nested failed");
    };
    auto parent = [&]() -> engine::Routine { co_yield child(); };
    int64_t id = cm.startCoroutine(parent());
    ASSERT_GT(id, 0);
    if (c.deactivate) host->setActive(false);
    vw.steps(2);
    EXPECT_EQ(CoroutineManagerTestAccess::count(id), 0u);
    host->setActive(true);
    // Drops the lines logged while the task ended, so the comparison sees just the one caused by
    // pauseCoroutine, used here as a probe for an unknown id.
    log.clear();
    cm.pauseCoroutine(id);
    EXPECT_EQ(log.texts(LogType::Error), (std::vector<std::string>{"coroutine: " + std::to_string(id) + " is not exist!"}));
  }
}

TEST_F(CoroutineManagerTest, DestroyedComponentReadsGoneAndNewOneKeepsIdsUnique) {
  int calls = 0;
  int64_t old = cm.delayedCall(1, [&] { ++calls; });
  // From here on cm refers to a destroyed component; use again instead.
  engine::destroyImmediate(&cm);
  EXPECT_FALSE(CoroutineManager::Singleton);
  EXPECT_TRUE(CoroutineManagerTestAccess::empty());

  auto& again = host->addComponent<CoroutineManager>();
  EXPECT_EQ(CoroutineManager::Singleton.get(), &again);
  int64_t fresh = again.delayedCall(1, [&] { ++calls; });
  EXPECT_GT(fresh, old);
  again.stopCoroutine(old);  // a stale handle cannot stop the new task
  // Eleven steps of 0.1 pass the 1 second delay of both calls, yet calls ends at 1: the old task
  // went away with its component.
  vw.steps(11, 0.1f);
  EXPECT_EQ(calls, 1);
}

}  // namespace
}  // namespace harbor
