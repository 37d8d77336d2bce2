/*
 * Drives coroutines started on a component through virtual frames and checks when they resume, end
 * and release their state. Starting a routine runs it up to its first yield; after that, each step
 * of the world resumes those whose wait is over. Text pushed into a shared vector shows the order,
 * while handles and the world's live count show the bookkeeping.
 */
#include "platform/engine/routine.h"

#include <gtest/gtest.h>

#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/engine/console_log.h"
#include "support/virtual_world.h"
#include "support/world_test_access.h"

namespace harbor::engine {
namespace {

using harbor::testing::VirtualWorld;

// Adds nothing; the tests need a component because routines are started on one and end with its
// object.
struct Host : Component {};

// The wait is copied into the coroutine, but out stays a reference and must outlive each resume.
// With one step, the vector reaches two entries exactly when the wait has run out.
Routine logSteps(std::vector<std::string>& out, Wait wait, int steps) {
  for (int i = 0; i < steps; ++i) {
    out.push_back("step" + std::to_string(i));
    co_yield wait;
  }
  out.push_back("end");
}

class RoutineTest : public ::testing::Test {
 protected:
  VirtualWorld vw;
  Ref<SceneObject> obj = vw.createObject("host");
  Host& host = obj->addComponent<Host>();
  std::vector<std::string> out;
};

TEST_F(RoutineTest, FirstStepRunsInsideStartAndNextFrameWaitsOneFrame) {
  auto h = host.startRoutine(logSteps(out, wait::nextFrame(), 2));
  EXPECT_EQ(out, (std::vector<std::string>{"step0"}));
  vw.step();
  EXPECT_EQ(out.size(), 2u);
  vw.step();
  EXPECT_EQ(out.back(), "end");
  EXPECT_TRUE(h.done());
  EXPECT_EQ(vw->liveRoutines(), 0u);
}

TEST_F(RoutineTest, WaitsRunOutAfterTheirTime) {
  struct Case {
    const char* name;
    Wait wait;
    float timeScale;
    float dt;
    int framesUntilResume;
  };
  // Frames are the wait divided by the time that passes per frame. At half speed a scaled second
  // needs 1 / (0.1 * 0.5) = 20 frames, while a real wait ignores the scale and takes 0.5 / 0.1 =
  // 5.
  const Case cases[] = {
      {"scaled 1s", wait::seconds(1.0f), 1.0f, 0.1f, 10},
      {"scaled 1s at half speed", wait::seconds(1.0f), 0.5f, 0.1f, 20},
      {"scaled 0s is the next frame", wait::seconds(0.0f), 1.0f, 0.1f, 1},
      {"real 1s when time stands still", wait::realSeconds(1.0f), 0.0f, 0.1f, 10},
      {"real 0.5s at half speed", wait::realSeconds(0.5f), 0.5f, 0.1f, 5},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    out.clear();
    vw->setTimeScale(c.timeScale);
    host.startRoutine(logSteps(out, c.wait, 1));
    int frames = 0;
    // The limit of 100 frames turns a wait that does not end into a failed comparison instead of a
    // hang.
    while (out.size() < 2 && frames < 100) {
      vw.step(c.dt);
      ++frames;
    }
    EXPECT_EQ(frames, c.framesUntilResume);
  }
}

TEST_F(RoutineTest, NestedRoutineRunsToItsEndBeforeTheParentResumes) {
  // The vector is passed as a parameter because parameters are kept in the coroutine's frame,
  // while lambda captures stay in the lambda object.
  auto parent = [](std::vector<std::string>& o) -> Routine {
    o.push_back("parent");
    co_yield logSteps(o, wait::nextFrame(), 2);
    o.push_back("parent again");
  };
  host.startRoutine(parent(out));
  EXPECT_EQ(out, (std::vector<std::string>{"parent", "step0"}));
  // The first frame gives "step1"; the second ends the child and resumes the parent within that
  // same frame.
  vw.steps(2);
  EXPECT_EQ(out, (std::vector<std::string>{"parent", "step0", "step1", "end", "parent again"}));
}

TEST_F(RoutineTest, AsyncAndStartedRoutineWaits) {
  auto op = std::make_shared<ManualAsyncOperation>();
  auto other = host.startRoutine(logSteps(out, wait::async(op), 1));
  auto waiter = [](std::vector<std::string>& o, RoutineHandle h) -> Routine {
    co_yield wait::until(h);
    o.push_back("other ended");
  };
  host.startRoutine(waiter(out, other));
  vw.steps(3);
  EXPECT_EQ(out, (std::vector<std::string>{"step0"}));
  op->complete();
  vw.step();
  EXPECT_EQ(out, (std::vector<std::string>{"step0", "end"}));
  // Waiting on a handle differs from nesting: the waiter goes on one frame after the other routine
  // has ended.
  vw.step();
  EXPECT_EQ(out.back(), "other ended");
}

TEST_F(RoutineTest, RoutineEndsWhenOwnerIsDeactivatedOrDestroyed) {
  auto h1 = host.startRoutine(logSteps(out, wait::nextFrame(), 5));
  // Deactivating the object ends the routine at once, and activating it again does not bring it
  // back, so the list stays at one entry.
  obj->setActive(false);
  EXPECT_TRUE(h1.done());
  obj->setActive(true);
  vw.step();
  EXPECT_EQ(out.size(), 1u);

  auto h2 = host.startRoutine(logSteps(out, wait::seconds(1), 5));
  host.setEnabled(false);  // disabling the component alone keeps it
  EXPECT_FALSE(h2.done());
  // Destruction takes effect during the next step, so the handle is checked after it.
  destroy(obj);
  vw.step();
  EXPECT_TRUE(h2.done());
  EXPECT_EQ(vw->liveRoutines(), 0u);
}

TEST_F(RoutineTest, StartOnInactiveObjectGivesEmptyHandle) {
  LogCapture log;
  obj->setActive(false);
  auto h = host.startRoutine(logSteps(out, wait::nextFrame(), 1));
  EXPECT_TRUE(h.done());
  // The body is not entered at all, not even up to its first yield.
  EXPECT_TRUE(out.empty());
  EXPECT_EQ(log.count(LogType::Error), 1u);
}

TEST_F(RoutineTest, ThrowingCoroutineIsLoggedAndEnds) {
  auto bad = []() -> Routine {
    co_yield wait::nextFrame();
    throw std::runtime_error("broken step");
  };
  LogCapture log;
  auto h = host.startRoutine(bad());
  // The exception is thrown during this resume and must not leave step().
  vw.step();
  EXPECT_TRUE(h.done());
  EXPECT_TRUE(log.contains("broken step"));
}

TEST_F(RoutineTest, StoppingReleasesTheBodyAtOnce) {
  auto token = std::make_shared<int>(0);
  auto holder = [](std::shared_ptr<int>) -> Routine { co_yield wait::seconds(1000); };
  auto h = host.startRoutine(holder(token));
  // One count belongs to the test and one to the parameter kept in the coroutine's frame.
  EXPECT_EQ(token.use_count(), 2);
  host.stopRoutine(h);
  EXPECT_EQ(token.use_count(), 1);
  // The 1000-second wait was still pending when the routine stopped, so a further frame must cope
  // with whatever is left of it.
  vw.step();
}

TEST_F(RoutineTest, ResumeOrderFollowsYieldOrder) {
  auto tagged = [](std::vector<std::string>& o, std::string tag, float s) -> Routine {
    co_yield wait::seconds(s);
    o.push_back(tag);
  };
  host.startRoutine(tagged(out, "late", 0.5f));
  host.startRoutine(tagged(out, "first", 0.1f));
  host.startRoutine(tagged(out, "second", 0.1f));
  // One long frame passes all three deadlines. The routines then resume in the order they yielded,
  // not by deadline, so "late" comes first although its wait was longer.
  vw.step(1.0f);
  EXPECT_EQ(out, (std::vector<std::string>{"late", "first", "second"}));
}

// Routines that stop each other, start more and lose their owners, in a fixed pseudo-random
// order: the bookkeeping must agree with the handles (run under ASan to catch stale states).
TEST_F(RoutineTest, RoutinesStoppingAndStartingEachOtherStayConsistent) {
  std::mt19937 rng(12345);
  std::vector<RoutineHandle> handles;
  std::vector<Ref<SceneObject>> owners;
  for (int i = 0; i < 8; ++i) {
    owners.push_back(vw.createObject("owner" + std::to_string(i)));
    owners.back()->addComponent<Host>();
  }
  // The running bodies reach their captures through this function object, so they must not be
  // resumed after the test returns.
  std::function<Routine(int)> chaotic = [&](int depth) -> Routine {
    for (;;) {
      unsigned r = rng();
      // The chosen handle may already be done or belong to the very routine that is running;
      // stopping must cope with both.
      if (!handles.empty() && r % 5 == 0) vw->stopRoutine(handles[rng() % handles.size()]);
      if (depth < 3 && r % 7 == 0) {
        // The depth limit keeps routines from starting others without end, and the check on owner
        // skips objects already destroyed.
        auto& owner = owners[rng() % owners.size()];
        if (owner) handles.push_back(owner->getComponent<Host>()->startRoutine(chaotic(depth + 1)));
      }
      switch (r % 4) {
        case 0: co_yield wait::nextFrame(); break;
        case 1: co_yield wait::seconds(static_cast<float>(rng() % 5) * 0.01f); break;
        case 2: co_yield wait::realSeconds(static_cast<float>(rng() % 5) * 0.01f); break;
        default: co_yield wait::routine(logSteps(out, wait::nextFrame(), 1)); break;
      }
      if (r % 11 == 0) co_return;
    }
  };
  for (int i = 0; i < 200; ++i) {
    handles.push_back(owners[i % owners.size()]->getComponent<Host>()->startRoutine(chaotic(0)));
    ASSERT_TRUE(WorldTestAccess::verifyRoutines(vw.world())) << "start " << i;
  }
  for (int frame = 0; frame < 200; ++frame) {
    // Frames 39, 79, 119, 159 and 199 destroy owners 0 to 4, so three of the eight keep running to
    // the end.
    if (frame % 40 == 39) destroy(owners[static_cast<size_t>(frame / 40)]);
    vw.step(0.01f);
    size_t live = 0;
    // Each started routine has a handle in the list. The ones yielded through wait::routine have
    // none, so they must not add to the world's count.
    for (const auto& h : handles) live += !h.done();
    ASSERT_EQ(vw->liveRoutines(), live) << "frame " << frame;
    ASSERT_TRUE(WorldTestAccess::verifyRoutines(vw.world())) << "frame " << frame;
  }
}

}  // namespace
}  // namespace harbor::engine
