/*
 * Checks the three-component fixed-point vector by raw value, with 1024 as one. It covers rounded
 * scaling, lengths and products, projection, interpolation, swizzles and text. Inputs such as (2,
 * 3, 6) with length 7 keep most results exact, so they are compared without tolerance.
 */
#include "core/xvector3.h"

#include <gtest/gtest.h>

#include "core/xint_math.h"
#include "platform/engine/console_log.h"

namespace harbor {
namespace {

XNumber R(int32_t raw) { return XNumber::create_row(raw); }
XVector3 V(int32_t x, int32_t y, int32_t z) { return XVector3(R(x), R(y), R(z)); }

TEST(XVector3, ScalingRoundsItsProducts) {
  // Half a raw unit rounds up: (512 + 512) >> 10 = 1, and for -1 it is (-512 + 512) >> 10 = 0.
  // XVector2 gives 0 and -1 for the same x values.
  EXPECT_EQ(V(1, 0, 0) * R(512), V(1, 0, 0));
  EXPECT_EQ(V(-1, 0, 0) * R(512), V(0, 0, 0));
  EXPECT_EQ(R(1536) * V(1536, -1536, 0), V(2304, -2304, 0));
  EXPECT_EQ(V(3072, 0, -3072) / R(2048), V(1536, 0, -1536));
  engine::LogCapture log;
  EXPECT_EQ(V(1, 2, 3) / R(0), XVector3::zero);
  EXPECT_TRUE(log.contains("除0了"));
}

TEST(XVector3, MagnitudeDotCross) {
  EXPECT_EQ(V(2048, 3072, 6144).magnitude().raw, 7168);
  EXPECT_EQ(V(2048, 3072, 6144).sqrMagnitude().raw, 49 * 1024);
  EXPECT_EQ(V(3072, 0, 4096).normalized(), V(614, 0, 819));
  EXPECT_EQ(XVector3::zero.normalized(), XVector3::zero);
  EXPECT_EQ(XVector3::Dot(V(1024, 2048, 3072), V(1024, 1024, 1024)).raw, 6144);
  // The order of the operands sets the sign: swapping them below gives back instead of forward.
  EXPECT_EQ(XVector3::Cross(XVector3::right, XVector3::up), XVector3::forward);
  EXPECT_EQ(XVector3::Cross(XVector3::up, XVector3::right), XVector3::back);
  EXPECT_EQ(XVector3::Distance(V(1024, 1024, 1024), V(3072, 4096, 7168)).raw, 7168);
  EXPECT_EQ(XVector3::Angle(XVector3::right, XVector3::forward).raw, 92131);
  EXPECT_EQ(XVector3::Angle(XVector3::right, XVector3::zero).raw, 0);
}

TEST(XVector3, ProjectAndLerp) {
  EXPECT_EQ(XVector3::Project(V(2048, 3072, 1024), V(0, 5120, 0)), V(0, 3072, 0));
  // Together with the projection above this restores the input: (0, 3, 0) + (2, 0, 1) = (2, 3, 1).
  EXPECT_EQ(XVector3::ProjectOnPlane(V(2048, 3072, 1024), V(0, 5120, 0)), V(2048, 0, 1024));
  EXPECT_EQ(XVector3::Project(V(2048, 3072, 1024), XVector3::zero), XVector3::zero);
  // The product is cut, not rounded: for z, 1 · 512 >> 10 = 0, where operator* would give 1.
  EXPECT_EQ(XVector3::Lerp(V(0, 0, 0), V(2048, -2048, 1), R(512)), V(1024, -1024, 0));
  EXPECT_EQ(XVector3::Lerp(V(0, 0, 0), V(2048, 0, 0), R(4096)), V(2048, 0, 0));  // t limited
  XVector3 ret;
  // With t = 2 the result runs past the far end to 4096, while Lerp above stops at t = 1.
  XVector3::xlerp(V(0, 0, 0), V(2048, 0, 0), R(2048), ret);                      // t free
  EXPECT_EQ(ret, V(4096, 0, 0));
}

TEST(XVector3, SharedValuesSwizzlesAndText) {
  // 9.8 · 1024 = 10035.2, cut to 10035.
  EXPECT_EQ(XVector3::gravity, V(0, -10035, 0));
  EXPECT_EQ(XVector3::back, V(0, 0, -1024));
  EXPECT_EQ(V(1, 2, 3).xz(), XVector2(R(1), R(3)));
  EXPECT_EQ(V(1, 2, 3).zy(), XVector2(R(3), R(2)));
  EXPECT_EQ(V(1, 2, 3).XZMirror(), V(-1, 2, -3));
  EXPECT_EQ(V(1, 2, 4).GetHashCode(), 7);
  EXPECT_EQ(XVector3(XVector2(R(1), R(2))), V(1, 2, 0));
  // The two-argument form leaves z at 0, and -0.9999 · 1024 = -1023.9 is cut toward zero.
  EXPECT_EQ(XVector3::FromFloats(1.5f, -0.9999f), V(1536, -1023, 0));
  EXPECT_EQ(XVector3::FromFloats(0.5f, 2.0f, -1e20f), V(512, 2048, INT32_MIN));
  EXPECT_EQ(V(1536, 0, -512).ToString(), "(1.500, 0.000, -0.500)");
  EXPECT_EQ(XVector3::Parse("(1.5, 0, -0.5)"), V(1536, 0, -512));
  EXPECT_EQ(XVector3::Parse("1 2 3"), V(1024, 2048, 3072));
  try {
    XVector3::Parse("1, 2");
    FAIL();
  } catch (const std::invalid_argument& e) {
    EXPECT_STREQ(e.what(), "The input text must contains 3 elements.");
  }
}

}  // namespace
}  // namespace harbor
