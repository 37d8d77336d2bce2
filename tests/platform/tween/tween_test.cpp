// Tweens on virtual time: eases, completion, kill, gone targets, shakes and straight paths.

#include <cmath>
#include <vector>

#include <gtest/gtest.h>

#include "platform/engine/scene_object.h"
#include "platform/tween/tween.h"
#include "support/virtual_world.h"

namespace harbor::tween {
namespace {

using engine::Vec3;

// Compares each axis on its own within eps, as stepped float time seldom lands on an exact value.
void expectNear(const Vec3& a, const Vec3& b, float eps = 1e-4f) {
  EXPECT_NEAR(a.x, b.x, eps);
  EXPECT_NEAR(a.y, b.y, eps);
  EXPECT_NEAR(a.z, b.z, eps);
}

TEST(Tween, EasesMeetTheirEnds) {
  for (Ease e : {Ease::Linear, Ease::InQuad, Ease::OutQuad, Ease::InOutQuad, Ease::InCubic, Ease::OutCubic, Ease::InQuart,
                 Ease::OutQuart, Ease::InOutQuart}) {
    SCOPED_TRACE(static_cast<int>(e));
    EXPECT_NEAR(evaluate(e, 0), 0, 1e-6f);
    EXPECT_NEAR(evaluate(e, 1), 1, 1e-6f);
  }
  EXPECT_FLOAT_EQ(evaluate(Ease::Linear, 0.3f), 0.3f);
  // The quartic ease gives 0.5 to the fourth power, 0.0625.
  EXPECT_FLOAT_EQ(evaluate(Ease::InQuart, 0.5f), 0.0625f);
}

TEST(Tween, MovesOverItsDurationThenCompletesOnce) {
  testing::VirtualWorld w;
  auto o = w.createObject();
  int completions = 0;
  auto t = moveTo(o->transform(), {10, 0, 0}, 1.0f);
  t->onComplete([&] { ++completions; });
  w.step(0.25f);
  // A quarter of the duration at linear speed covers a quarter of the 10 units.
  expectNear(o->transform().position(), {2.5f, 0, 0});
  // Ten more steps bring the time to 1.25, past the duration of 1. The extra steps show that the
  // position stays at the end value and that completion is not reported again.
  w.steps(10, 0.1f);
  expectNear(o->transform().position(), {10, 0, 0});
  EXPECT_EQ(completions, 1);
  EXPECT_TRUE(t->isComplete());
  // The test still holds t, so a handle that is kept does not keep a finished tween active.
  EXPECT_EQ(activeTweens(), 0u);

  float value = 2;
  // The start value is read through the getter and every new value is written through the setter.
  // From 2 to 4 at half time the eased share is 0.0625, giving 2.125. The ease is set before the
  // first step, so it shapes the whole run.
  auto q = floatTo([&] { return value; }, [&](float v) { value = v; }, 4, 1.0f);
  q->setEase(Ease::InQuart);
  w.step(0.5f);
  EXPECT_FLOAT_EQ(value, 2 + 2 * 0.0625f);
}

TEST(Tween, KillStopsWithoutCompletionUnlessAsked) {
  testing::VirtualWorld w;
  auto o = w.createObject();
  int completions = 0;
  auto t = localMoveTo(o->transform(), {0, 4, 0}, 1.0f);
  t->onComplete([&] { ++completions; });
  w.step(0.5f);
  // Killed halfway, the tween leaves the object at 2 of the 4 units, and the 60 steps that follow
  // must not move it on.
  t->kill();
  w.steps(60);
  expectNear(o->transform().localPosition(), {0, 2, 0});
  EXPECT_EQ(completions, 0);
  auto r = localRotateTo(o->transform(), {0, 90, 0}, 1.0f);
  r->onComplete([&] { ++completions; });
  // With true, kill jumps to the end value and runs the completion callback, here before a single
  // step has passed. A yaw of 90 degrees turns forward onto the right axis.
  r->kill(true);
  expectNear(o->transform().forward(), Vec3::right());
  EXPECT_EQ(completions, 1);
}

TEST(Tween, GoneTargetEndsSilentlyAndZeroDurationCompletesAtOnce) {
  testing::VirtualWorld w;
  auto o = w.createObject();
  int completions = 0;
  moveTo(o->transform(), {1, 0, 0}, 1.0f)->onComplete([&] { ++completions; });
  w.step();
  // The tween outlives its target here. It has to drop out of the active set without touching the
  // transform and without reporting completion.
  engine::destroy(o);
  w.steps(120);
  EXPECT_EQ(completions, 0);
  EXPECT_EQ(activeTweens(), 0u);

  auto p = w.createObject();
  // With no duration the end position is there as soon as moveTo() returns, but completion waits
  // for the next step. That leaves the caller time to attach onComplete to the returned handle.
  auto t = moveTo(p->transform(), {3, 0, 0}, 0);
  t->onComplete([&] { ++completions; });
  expectNear(p->transform().position(), {3, 0, 0});
  w.step();
  EXPECT_EQ(completions, 1);
}

TEST(Tween, ShakeMovesAndEndsWhereItStarted) {
  testing::VirtualWorld w;
  auto o = w.createObject();
  o->transform().setLocalPosition({1, 1, 1});
  // The returned handle is dropped on purpose of brevity; the tween runs on without it.
  shakePosition(o->transform(), 0.5f, {1, 1, 0}, 10, 90, true);
  float furthest = 0;
  // Forty steps of 0.02 make 0.8 seconds, past the shake's 0.5. The largest distance is gathered
  // on the way, because the final position equals the start and would look the same had nothing
  // moved.
  for (int i = 0; i < 40; ++i) {
    w.step(0.02f);
    furthest = std::max(furthest, Vec3::distance(o->transform().localPosition(), {1, 1, 1}));
  }
  EXPECT_GT(furthest, 0.1f);
  expectNear(o->transform().localPosition(), {1, 1, 1});
}

TEST(Tween, PathRunsStraightSegmentsAtConstantSpeed) {
  testing::VirtualWorld w;
  auto o = w.createObject();
  // 0 → (2,0,0) → (2,6,0): 8 units; at a quarter of the time 2 units along.
  pathTo(o->transform(), {{2, 0, 0}, {2, 6, 0}}, 4.0f);
  w.step(1.0f);
  expectNear(o->transform().position(), {2, 0, 0});
  // At 2 units a second, two seconds cover 4 units: 2 on the first segment and 2 on the second.
  // Sharing the time equally between the segments would put the object at (2,0,0) instead.
  w.step(1.0f);
  expectNear(o->transform().position(), {2, 2, 0});
  // Time 5 is past the duration of 4, so the object rests on the last waypoint.
  w.step(3.0f);
  expectNear(o->transform().position(), {2, 6, 0});

  auto still = w.createObject();
  still->transform().setPosition({5, 5, 5});
  // Start and waypoints coincide, so the path has length 0. A position found by dividing by that
  // length would come out as NaN.
  pathTo(still->transform(), {{5, 5, 5}, {5, 5, 5}}, 1.0f);
  w.step(0.5f);
  Vec3 p = still->transform().position();
  EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z));
  expectNear(p, {5, 5, 5});
}

}  // namespace
}  // namespace harbor::tween
