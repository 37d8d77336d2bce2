/*
 * Drives SimpleInterval on a virtual clock, so waits cost no real time and run times can be
 * checked closely. Each timer runs as a task of the CoroutineManager that the fixture adds to a
 * scene object, and stepping the world lets due tasks run. CoroutineManagerTestAccess looks inside
 * the manager to see that ended timers leave no task behind.
 */
#include "core/simple_interval.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "core/coroutine_manager.h"
#include "support/coroutine_manager_test_access.h"
#include "support/virtual_world.h"

namespace harbor {
namespace {

using harbor::testing::VirtualWorld;

class SimpleIntervalTest : public ::testing::Test {
 protected:
  // The order of these members matters: each initializer uses the one before it, and destruction
  // goes the other way round.
  VirtualWorld vw;
  engine::Ref<engine::SceneObject> host = vw.createObject("launcher");
  CoroutineManager& cm = host->addComponent<CoroutineManager>();

  // Steps 0.25 s frames for `seconds` and gives the times at which `runs` grew.
  std::vector<double> runTimes(int& runs, double seconds) {
    std::vector<double> at;
    // Starts at the current count, so an immediate run made before this call is not listed.
    int seen = runs;
    for (int i = 0; i < static_cast<int>(seconds / 0.25); ++i) {
      vw.step(0.25f);
      for (; seen < runs; ++seen) at.push_back(vw->time());
    }
    return at;
  }
};

// The immediate run comes on top of the three counted ones: `runs` goes from 1 to 4 with it and
// from 0 to 3 without, and both ways the counted runs fall at 1, 2 and 3 s.
TEST_F(SimpleIntervalTest, TimesCountsRunsOneIntervalApart) {
  for (bool immediately : {false, true}) {
    SCOPED_TRACE(immediately ? "with immediate run" : "without immediate run");
    SimpleInterval interval;
    int runs = 0;
    double start = vw->time();
    interval.DoActionWithTimes(1.0f, [&] { ++runs; }, immediately, 3);
    EXPECT_EQ(runs, immediately ? 1 : 0);
    EXPECT_TRUE(interval.IsRunning());
    auto at = runTimes(runs, 5);
    ASSERT_EQ(at.size(), 3u);
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(at[i] - start, i + 1.0, 1e-6);
    EXPECT_FALSE(interval.IsRunning());
    EXPECT_EQ(interval.times(), -1);
    EXPECT_EQ(interval.executedTimes(), 0);
  }
}

TEST_F(SimpleIntervalTest, UnscaledWaitsInRealTimeAndDoUpdateEveryFrame) {
  // Stops scaled time. Four frames of 0.25 s are still one second of real time, enough for two
  // runs of the timer built with `true`.
  vw->setTimeScale(0);
  SimpleInterval real(true);
  int realRuns = 0;
  real.DoAction(0.5f, [&] { ++realRuns; }, false);
  SimpleInterval scaled;
  int scaledRuns = 0;
  scaled.DoAction(0.5f, [&] { ++scaledRuns; }, false);
  vw.steps(4, 0.25f);
  EXPECT_EQ(realRuns, 2);
  EXPECT_EQ(scaledRuns, 0);

  vw->setTimeScale(1);
  SimpleInterval everyFrame;
  int frames = 0;
  everyFrame.DoUpdate([&] { ++frames; }, false);
  vw.steps(5);
  EXPECT_EQ(frames, 5);
}

TEST_F(SimpleIntervalTest, RearmingStopsTheEarlierTask) {
  SimpleInterval interval;
  int first = 0, second = 0;
  interval.DoAction(1.0f, [&] { ++first; }, false);
  // Read before the next DoAction, which replaces the id. The earlier task must be gone at once,
  // not at its next turn.
  int64_t earlier = interval.coroutineId();
  interval.DoAction(1.0f, [&] { ++second; }, false);
  EXPECT_EQ(CoroutineManagerTestAccess::count(earlier), 0u);
  vw.steps(4, 0.5f);
  EXPECT_EQ(first, 0);
  EXPECT_EQ(second, 2);
  interval.Kill();
  EXPECT_FALSE(interval.IsRunning());
  interval.Kill();  // not running: nothing
  vw.steps(4, 0.5f);
  EXPECT_EQ(second, 2);
}

TEST_F(SimpleIntervalTest, KillFromInsideTheActionAndChangeInterval) {
  SimpleInterval interval;
  int runs = 0;
  interval.DoAction(1.0f, [&] {
    if (++runs == 2) interval.Kill();
  }, false);
  interval.ChangeInterval(0.5f);  // applies from the next wait; the first one is already 1 s
  // Covers 3 s: runs come at 1 s and 1.5 s, and the second one kills the timer from inside its own
  // task. Without that, more would follow at 2, 2.5 and 3 s.
  vw.steps(12, 0.25f);
  EXPECT_EQ(runs, 2);
  EXPECT_FALSE(interval.IsRunning());
}

TEST_F(SimpleIntervalTest, DestroyingTheTimerEndsItsTask) {
  int runs = 0;
  {
    SimpleInterval interval;
    // No shared handle exists here, so the timer dies at this brace and must take its task with
    // it, or the action would still run in the steps below.
    interval.DoAction(0.5f, [&] { ++runs; }, false);
  }
  vw.steps(4, 0.5f);
  EXPECT_EQ(runs, 0);
  EXPECT_TRUE(CoroutineManagerTestAccess::empty());
}

TEST_F(SimpleIntervalTest, SharedTimerKeepsTickingAfterItsOwnersLetGo) {
  // Scripts hold timers through shared handles that the collector may drop at any time.
  int runs = 0;
  auto interval = std::make_shared<SimpleInterval>();
  std::weak_ptr<SimpleInterval> watch = interval;
  interval->DoActionWithTimes(0.5f, [&] { ++runs; }, false, 3);
  // From here the running task is what keeps the timer alive. Its three runs end after 1.5 s of
  // the 4 s stepped below, and the weak pointer shows that it is then released.
  interval.reset();
  vw.steps(8, 0.5f);
  EXPECT_EQ(runs, 3);
  EXPECT_TRUE(watch.expired());  // let go once its last counted run ended it
  EXPECT_TRUE(CoroutineManagerTestAccess::empty());
}

}  // namespace
}  // namespace harbor
