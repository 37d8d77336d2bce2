// Vectors, rotations, transforms in space and the seeded random generator.

#include <cmath>
#include <set>

#include <gtest/gtest.h>

#include "platform/engine/key_curve.h"
#include "platform/engine/mat4.h"
#include "platform/engine/random.h"
#include "platform/engine/rotation.h"
#include "platform/engine/scene_object.h"
#include "platform/engine/vec.h"
#include "support/virtual_world.h"

namespace harbor::engine {
namespace {

// Compares per axis with non-fatal checks, so one failure reports all the axes that are off.
void expectNear(const Vec3& a, const Vec3& b, float eps = 1e-4f) {
  EXPECT_NEAR(a.x, b.x, eps);
  EXPECT_NEAR(a.y, b.y, eps);
  EXPECT_NEAR(a.z, b.z, eps);
}

// Compares by angle and not by component, because a quaternion and its negation have different
// components but are the same rotation.
void expectSameRotation(const Rotation& a, const Rotation& b) { EXPECT_LT(Rotation::angle(a, b), 0.01f); }

TEST(Vec, NormalisingBelowTheEpsilonGivesZero) {
  // Lengths 5e-6 and 9e-6 count as zero, while 3e-5 and 4e-5 below make a length of 5e-5, which is
  // still divided out to 0.6 and 0.8. The cutoff lies between.
  EXPECT_EQ(Vec3(5e-6f, 0, 0).normalized(), Vec3::zero());
  EXPECT_EQ(Vec4(0, 0, 0, 9e-6f).normalized(), Vec4{});
  expectNear(Vec3(3e-5f, 0, 4e-5f).normalized(), {0.6f, 0, 0.8f});
  EXPECT_NEAR(Vec4(1, 1, 1, 1).normalized().magnitude(), 1.0f, 1e-6f);
  // Fixes the handedness of the axes: (0,1,0) x (0,0,1) gives (1,0,0). The rotation tests below
  // rely on the same convention.
  EXPECT_EQ(Vec3::cross(Vec3::up(), Vec3::forward()), Vec3::right());
}

TEST(Rotation, EulerTurnsAboutZThenXThenY) {
  expectNear(Rotation::euler(0, 90, 0) * Vec3::forward(), Vec3::right());
  expectNear(Rotation::euler(90, 0, 0) * Vec3::forward(), -Vec3::up());
  expectNear(Rotation::euler(0, 0, 90) * Vec3::right(), Vec3::up());
  // x before y: up → forward → right.
  expectNear(Rotation::euler(90, 90, 0) * Vec3::up(), Vec3::right());
  expectNear(Rotation::angleAxis(90, Vec3::up()) * Vec3::forward(), Vec3::right());
  // A zero axis names no direction to turn about, so the result is identity whatever the angle.
  EXPECT_EQ(Rotation::angleAxis(45, Vec3::zero()), Rotation::identity());
}

TEST(Rotation, EulerAnglesReadBackInZeroTo360) {
  // Negative and over-full turns wrap: -10 reads as 350 and 370 as 10. Some rotations have several
  // triples: (45, 180, 0) equals (135, 0, 180), and the one with the smaller x is expected. At x =
  // 90, y and z turn about the same line, so the whole turn is reported in y and z stays 0.
  struct Case {
    Vec3 in, out;
  } cases[] = {
      {{10, 20, 30}, {10, 20, 30}},   {{-10, -20, -30}, {350, 340, 330}}, {{0, 370, 0}, {0, 10, 0}},
      {{0, -90, 0}, {0, 270, 0}},     {{0, 0, 0}, {0, 0, 0}},             {{45, 180, 0}, {45, 180, 0}},
      {{90, 30, 0}, {90, 30, 0}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.in.x << "," << c.in.y << "," << c.in.z);
    Vec3 e = Rotation::euler(c.in).eulerAngles();
    for (float v : {e.x, e.y, e.z}) {
      EXPECT_GE(v, 0.0f);
      // The bound is strict: a full turn has to come back as 0, not as 360.
      EXPECT_LT(v, 360.0f);
    }
    // Checks first that the angles describe the same rotation, then that they are the expected
    // triple out of the equivalent ones.
    expectSameRotation(Rotation::euler(e), Rotation::euler(c.in));
    expectNear(e, c.out, 0.05f);
  }
}

TEST(Rotation, LookRotationPointsForwardWithUpKept) {
  // The direction has length 1.41 and is passed as it is; callers need not normalise it.
  Rotation r = Rotation::lookRotation({1, 0, 1});
  expectNear(r * Vec3::forward(), Vec3(1, 0, 1).normalized());
  expectNear(r * Vec3::up(), Vec3::up());
  EXPECT_EQ(Rotation::lookRotation(Vec3::zero()), Rotation::identity());
  // Along the up axis: still a finite rotation that looks that way.
  for (Vec3 f : {Vec3::up(), -Vec3::up()}) {
    // With forward parallel to up, their cross product is zero, and normalising it carelessly
    // would put NaN into the rotation. The sign of f must also survive, so both ends of the axis
    // are tried.
    Rotation along = Rotation::lookRotation(f, Vec3::up());
    for (float v : {along.x, along.y, along.z, along.w}) EXPECT_TRUE(std::isfinite(v));
    expectNear(along * Vec3::forward(), f);
  }
}

TEST(Transform, WorldValuesComposeUpTheParentChain) {
  testing::VirtualWorld w;
  auto parent = w.createObject("parent");
  auto child = w.createObject("child");
  child->transform().setParent(&parent->transform());
  parent->transform().setLocalPosition({10, 0, 0});
  parent->transform().setLocalRotation(Rotation::euler(0, 90, 0));
  parent->transform().setLocalScale({2, 2, 2});
  child->transform().setLocalPosition({0, 0, 1});

  // Scale, then rotation, then translation of the parent: (0,0,1) becomes (0,0,2), turns to
  // (2,0,0), and lands on (12,0,0).
  expectNear(child->transform().position(), {12, 0, 0});
  expectNear(child->transform().forward(), Vec3::right());
  expectNear(child->transform().lossyScale(), {2, 2, 2});
  // A direction is only rotated and keeps its length; a vector is scaled as well, hence (2,0,0) on
  // the next line. Neither takes the parent's position of 10.
  expectNear(parent->transform().transformDirection(Vec3::forward()), Vec3::right());
  expectNear(parent->transform().transformVector(Vec3::forward()), {2, 0, 0});
  Vec3 p{3, -4, 5};
  expectNear(child->transform().inverseTransformPoint(child->transform().transformPoint(p)), p);

  // The setter runs the chain backwards: (10,5,0) less the parent's (10,0,0) is (0,5,0), which a
  // turn about y leaves alone, and dividing by the scale of 2 gives 2.5.
  child->transform().setPosition({10, 5, 0});
  expectNear(child->transform().localPosition(), {0, 2.5f, 0});
  child->transform().setRotation(Rotation::identity());
  // The parent's turn of 90 has to be undone for a world identity, so the local turn is -90, which
  // is the same as 270.
  expectSameRotation(child->transform().localRotation(), Rotation::euler(0, 270, 0));
}

TEST(Transform, SetParentKeepsWorldOrLocalValuesAsAsked) {
  testing::VirtualWorld w;
  auto parent = w.createObject("parent");
  parent->transform().setLocalPosition({1, 2, 3});
  parent->transform().setLocalRotation(Rotation::euler(0, 0, 90));
  parent->transform().setLocalScale({2, 4, 2});
  auto a = w.createObject("a");
  auto b = w.createObject("b");
  for (auto& o : {a, b}) {
    o->transform().setLocalPosition({5, 0, 0});
    o->transform().setLocalRotation(Rotation::euler(0, 45, 0));
  }
  // Keeping the world place means new local values: (5,0,0) less (1,2,3) is (4,-2,-3), turned back
  // by 90 about z it is (-2,-4,-3), and divided by the scale (2,4,2) it is (-1,-1,-1.5).
  a->transform().setParent(&parent->transform(), true);
  expectNear(a->transform().position(), {5, 0, 0});
  expectSameRotation(a->transform().rotation(), Rotation::euler(0, 45, 0));
  b->transform().setParent(&parent->transform(), false);
  expectNear(b->transform().localPosition(), {5, 0, 0});
  // Here the local values stay and the world place moves: (5,0,0) scales to (10,0,0), turns to
  // (0,10,0) and shifts to (1,12,3).
  expectNear(b->transform().position(), parent->transform().transformPoint({5, 0, 0}));

  // Without a parent, local and world values are the same, so the local ones show whether the
  // round trip lost anything.
  a->transform().setParent(nullptr, true);
  expectNear(a->transform().localPosition(), {5, 0, 0});
  expectSameRotation(a->transform().localRotation(), Rotation::euler(0, 45, 0));
  // A refused parent (a descendant) changes nothing.
  parent->transform().setParent(&b->transform(), true);
  // b is still under parent, so accepting b as its parent would have closed a loop that a walk up
  // the chain never leaves.
  EXPECT_EQ(parent->transform().parent(), nullptr);
  expectNear(parent->transform().localPosition(), {1, 2, 3});
}

TEST(Transform, RotateRotateAroundAndLookAt) {
  testing::VirtualWorld w;
  auto o = w.createObject();
  o->transform().setLocalPosition({1, 0, 0});
  o->transform().rotateAround(Vec3::zero(), Vec3::up(), 90);
  // A yaw of 90 carries right to back, so (1,0,0) orbits to (0,0,-1), and the object's own facing
  // turns along with it.
  expectNear(o->transform().position(), {0, 0, -1});
  expectNear(o->transform().forward(), Vec3::right());
  o->transform().rotate({0, 90, 0});  // own space: on from right to back
  expectNear(o->transform().forward(), -Vec3::forward());
  // Seen from (0,0,-1) the target lies straight along forward.
  o->transform().lookAt({0, 0, 5});
  expectNear(o->transform().forward(), Vec3::forward());
  Rotation before = o->transform().rotation();
  o->transform().lookAt(o->transform().position());  // no direction: unchanged
  EXPECT_EQ(o->transform().rotation(), before);
}

TEST(Random, SeededDrawsRepeatAndKeepTheirRanges) {
  Random a(7), b(7), c(8);
  bool differs = false;
  for (int i = 0; i < 50; ++i) {
    // Drawn once and kept, because each draw moves the generator on; a second a.value() in the
    // loop would put a out of step with b.
    float va = a.value();
    EXPECT_EQ(va, b.value());
    differs |= va != c.value();
  }
  EXPECT_TRUE(differs);

  Random r(123);
  std::set<int> ints;
  for (int i = 0; i < 2000; ++i) {
    // The int range leaves out its upper end, so five values are possible, -2 to 2, and the set
    // must end up holding them all. The float range below may return its upper end.
    int v = r.range(-2, 3);
    EXPECT_GE(v, -2);
    EXPECT_LT(v, 3);
    ints.insert(v);
    float f = r.range(1.5f, 2.5f);
    EXPECT_GE(f, 1.5f);
    EXPECT_LE(f, 2.5f);
    float u = r.value();
    EXPECT_GE(u, 0.0f);
    EXPECT_LE(u, 1.0f);
  }
  EXPECT_EQ(ints.size(), 5u);
  // Equal ends leave nothing to choose from; the result is that value, for ints too, although
  // their upper end is otherwise left out.
  EXPECT_EQ(r.range(4, 4), 4);
  EXPECT_EQ(r.range(2.0f, 2.0f), 2.0f);
  // Reseeding drops the state left by the thousands of draws above, so r matches a new generator
  // with the same seed.
  r.initState(7);
  Random again(7);
  EXPECT_EQ(r.value(), again.value());
}

}  // namespace
}  // namespace harbor::engine

namespace harbor::engine {
namespace {

TEST(KeyCurve, HermiteBetweenKeysAndFlatBeyond) {
  // A key is time, value and two tangents. Outside the first and last key the curve holds their
  // values, -10 and 10, and with flat tangents it passes the middle at 0.
  KeyCurve flat({{1, 10, 0, 0}, {0, -10, 0, 0}});  // sorted by time
  EXPECT_FLOAT_EQ(flat.evaluate(-1), -10);
  EXPECT_FLOAT_EQ(flat.evaluate(0.5f), 0);
  EXPECT_FLOAT_EQ(flat.evaluate(2), 10);
  EXPECT_LT(flat.evaluate(0.25f), -2.5f);  // eased, not linear
  KeyCurve line({{0, 0, 1, 1}, {2, 2, 1, 1}});
  // Tangents must be scaled by the 2 between the keys. A quarter of the way in, the parts are
  // 0.3125 + 0.28125 - 0.09375 = 0.5; unscaled tangents would give 0.40625.
  EXPECT_FLOAT_EQ(line.evaluate(0.5f), 0.5f);
  EXPECT_EQ(KeyCurve().evaluate(3), 0);
}

TEST(Mat4, ComposesPlacementsAndProjects) {
  Mat4 m = Mat4::trs({1, 2, 3}, Rotation::euler(0, 90, 0), {2, 2, 2});
  // Scale first, then rotation, then translation: (0,0,1) becomes (0,0,2), then (2,0,0), then
  // (3,2,3).
  Vec3 p = m.multiplyPoint({0, 0, 1});
  EXPECT_NEAR(p.x, 3, 1e-5f);
  EXPECT_NEAR(p.y, 2, 1e-5f);
  EXPECT_NEAR(p.z, 3, 1e-5f);
  EXPECT_EQ(Mat4::identity() * m, m);
  Mat4 proj = Mat4::perspective(90, 1, 0.1f, 100);
  // A field of view of 90 degrees gives 1 / tan(45) = 1.
  EXPECT_NEAR(proj.at(1, 1), 1, 1e-5f);
  // The mirror stands on the right, so it acts before the projection and flips the sign of the x
  // column.
  EXPECT_EQ((proj * Mat4::scale({-1, 1, 1})).at(0, 0), -proj.at(0, 0));
}

}  // namespace
}  // namespace harbor::engine
