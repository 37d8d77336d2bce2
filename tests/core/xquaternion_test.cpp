/*
 * Checks fixed-point rotations by raw components, with 1024 as one and angles in degrees.
 * Quaternions are built from Euler angles or an axis, then applied to points, multiplied, inverted
 * and interpolated. Results that follow from integer steps are compared exactly, and those that
 * rest on sine and cosine mostly with a small tolerance. The cases also fix which operations
 * normalize their result and which return an input as it is.
 */
#include "core/xquaternion.h"

#include <gtest/gtest.h>

#include "core/xint_math.h"

namespace harbor {
namespace {

XNumber R(int32_t raw) { return XNumber::create_row(raw); }
XQuaternion Q(int32_t x, int32_t y, int32_t z, int32_t w) { return XQuaternion(R(x), R(y), R(z), R(w)); }
XVector3 V(int32_t x, int32_t y, int32_t z) { return XVector3(R(x), R(y), R(z)); }

TEST(XQuaternion, IdentityLeavesPointsAndInvertsToItself) {
  for (const XVector3& p : {V(1024, -2048, 3072), V(0, 0, 0), V(-5, 7, 100000)}) EXPECT_EQ(XQuaternion::identity * p, p);
  EXPECT_EQ(XQuaternion::Inverse(XQuaternion::identity), XQuaternion::identity);
  EXPECT_EQ(XQuaternion::identity * XQuaternion::identity, XQuaternion::identity);
}

TEST(XQuaternion, EulerOfAQuarterTurnAboutY) {
  // Half of 90 degrees has sine and cosine 0.7071, and 0.7071 · 1024 = 724.08 is cut to 724.
  EXPECT_EQ(XQuaternion::Euler(R(0), R(92160), R(0)), Q(0, 724, 0, 724));
  EXPECT_EQ(XQuaternion::Euler(V(0, 92160, 0)), Q(0, 724, 0, 724));
  EXPECT_EQ(XQuaternion::Euler(R(0), R(0), R(0)), XQuaternion::identity);
  // A quarter turn about y takes +x to -z.
  const XVector3 p = XQuaternion::Euler(R(0), R(92160), R(0)) * V(1024, 0, 0);
  EXPECT_NEAR(p.x.raw, 0, 4);
  EXPECT_NEAR(p.y.raw, 0, 4);
  EXPECT_NEAR(p.z.raw, -1024, 4);
}

TEST(XQuaternion, AngleAxis) {
  EXPECT_EQ(XQuaternion::AngleAxis(R(92160), XVector3::zero), XQuaternion::identity);
  const XQuaternion q = XQuaternion::AngleAxis(R(92160), V(0, 2048, 0));
  // Half the angle: h = 512 · ((92160 · 73205) >> 22) >> 10 (32-bit).
  const int32_t h = (512 * static_cast<int32_t>((int64_t{92160} * 73205) >> 22)) >> 10;
  const int32_t s = XIntMath::Sin(h), c = XIntMath::Cos(h);
  // Sine over axis length, as a rounded quotient: the first 2048 is twice 1024, the second the
  // length of the axis. With a sine of 724, k is 362, and scaling the axis by it gives 724 again.
  const int32_t k = static_cast<int32_t>((int64_t{s} * 2048 / 2048 + 1) >> 1);
  EXPECT_EQ(q, Q(0, (2048 * k) >> 10, 0, c));
  EXPECT_NEAR(q.y.raw, 724, 2);
  EXPECT_NEAR(q.w.raw, 724, 2);
}

TEST(XQuaternion, NormalizedAndMagnitude) {
  EXPECT_EQ(Q(0, 0, 0, 2048).normalized(), XQuaternion::identity);
  EXPECT_EQ(Q(0, 0, 0, -2048).normalized(), Q(0, 0, 0, -1024));
  // A zero quaternion becomes identity, unlike a zero vector, which stays zero.
  EXPECT_EQ(Q(0, 0, 0, 0).normalized(), XQuaternion::identity);
  EXPECT_EQ(Q(1024, 1024, 1024, 1024).normalized(), Q(512, 512, 512, 512));
  EXPECT_EQ(Q(3072, 0, 0, 4096).magnitude().raw, 5120);
  // The square is the plain 64-bit sum of raw products, not scaled back to 1024 as one.
  EXPECT_EQ(Q(3072, 0, 0, 4096).sqrMagnitude(), int64_t{5120} * 5120);
  EXPECT_EQ(XQuaternion::Inverse(Q(0, 724, 0, 724)), Q(0, -724, 0, 724));
}

TEST(XQuaternion, ProductComposesRotations) {
  const XQuaternion q = Q(0, 724, 0, 724);
  const XQuaternion qq = q * q;  // half turn about y
  // Both products are added before the shift, giving 1023. Shifting each first would give 511 +
  // 511 = 1022.
  EXPECT_EQ(qq, Q(0, static_cast<int32_t>((int64_t{724} * 724 * 2) >> 10), 0, 0));
  EXPECT_EQ(q * XQuaternion::Inverse(q), Q(0, 0, 0, static_cast<int32_t>((int64_t{724} * 724 * 2) >> 10)));
  // Dot rounds each product instead, 512 + 512 = 1024, so it differs from the w of the product
  // above.
  EXPECT_EQ(XQuaternion::Dot(q, q).raw, 2 * ((724 * 724 + 512) >> 10));
}

TEST(XQuaternion, Lerp) {
  const XQuaternion a = Q(0, 0, 0, 2048);  // not normalized
  const XQuaternion b = Q(0, 724, 0, 724);
  // At t = 0 the near end comes back unnormalized, and so do equal ends, while t = 1 gives the
  // normalized far end.
  EXPECT_EQ(XQuaternion::Lerp(a, b, R(0)), a);
  EXPECT_EQ(XQuaternion::Lerp(b, b, R(512)), b);
  EXPECT_EQ(XQuaternion::Lerp(XQuaternion::identity, b, R(1024)), b.normalized());
  // The far end is negated when the ends point apart.
  const XQuaternion negB = Q(0, -724, 0, -724);
  EXPECT_EQ(XQuaternion::Lerp(XQuaternion::identity, negB, R(512)), XQuaternion::Lerp(XQuaternion::identity, b, R(512)));
  EXPECT_EQ(Q(1536, 0, 0, -1024).ToString(), "(1.500, 0.000, 0.000, -1.000)");
}

}  // namespace
}  // namespace harbor
