/*
 * Checks the four-component fixed-point vector in raw units, where 1024 raw is 1.0. The two
 * helpers build numbers and vectors straight from raw integers, so rounding can be asserted to the
 * last unit. Results are mostly compared with Equals, which is exact, because operator== accepts
 * small differences and would hide an error of a few units.
 */
#include "core/xvector4.h"

#include <gtest/gtest.h>

namespace harbor {
namespace {

XNumber R(int32_t raw) { return XNumber::create_row(raw); }
XVector4 V(int32_t x, int32_t y, int32_t z, int32_t w) { return XVector4(R(x), R(y), R(z), R(w)); }

TEST(XVector4, EqualityToleratesTwentyTwoRaw) {
  EXPECT_TRUE(V(0, 0, 0, 0) == V(22, 0, 0, 0));
  EXPECT_FALSE(V(0, 0, 0, 0) == V(23, 0, 0, 0));
  EXPECT_TRUE(V(0, 0, 0, 0) != V(0, 0, 0, -23));
  // Two components that are each off by 22 still compare equal, so the tolerance is not shared
  // across the vector. The edge fits the rounding of products: 22 squared is 484, under half of
  // 1024, while 23 squared is 529, over it.
  EXPECT_TRUE(V(5, 5, 5, 5) == V(-17, 27, 5, 5));
  EXPECT_FALSE(V(0, 0, 0, 0).Equals(V(22, 0, 0, 0)));
  EXPECT_TRUE(V(1, 2, 3, 4).Equals(V(1, 2, 3, 4)));
}

TEST(XVector4, IndexerAndSwizzles) {
  XVector4 v = V(1, 2, 3, 4);
  EXPECT_EQ(v[0].raw, 1);
  EXPECT_EQ(v[3].raw, 4);
  // Writing through the indexer reaches z itself, which is why zw() and the XVector3 cast below
  // give 9.
  v[2] = R(9);
  EXPECT_EQ(v.z.raw, 9);
  try {
    (void)v[4];
    FAIL();
  } catch (const std::out_of_range& e) {
    EXPECT_STREQ(e.what(), "Invalid XVector4 index!");
  }
  EXPECT_THROW((void)v[-1], std::out_of_range);
  EXPECT_EQ(v.xy(), XVector2(R(1), R(2)));
  EXPECT_EQ(v.zw(), XVector2(R(9), R(4)));
  EXPECT_TRUE(XVector4(XVector3(R(1), R(2), R(3))).Equals(V(1, 2, 3, 0)));
  EXPECT_TRUE(XVector4(XVector2(R(1), R(2))).Equals(V(1, 2, 0, 0)));
  EXPECT_TRUE(XVector4(R(1), R(2)).Equals(V(1, 2, 0, 0)));
  EXPECT_EQ(static_cast<XVector3>(v), XVector3(R(1), R(2), R(9)));
}

TEST(XVector4, RoundedArithmetic) {
  // 1 * 512 / 1024 is 0.5, which rounds up to 1.
  EXPECT_TRUE((V(1, 0, 0, 0) * R(512)).Equals(V(1, 0, 0, 0)));
  EXPECT_TRUE((V(3072, 3072, 3072, 3072) / R(2048)).Equals(V(1536, 1536, 1536, 1536)));
  // Division by zero yields the zero vector instead of throwing.
  EXPECT_TRUE((V(3072, 1, 2, 3) / R(0)).Equals(V(0, 0, 0, 0)));
  EXPECT_EQ(XVector4::Dot(V(1, 1, 1, 1), V(512, 512, 512, 512)).raw, 4);  // each product rounded alone
  EXPECT_TRUE(XVector4::Scale(V(2048, 1024, 512, 0), V(1536, 1536, 1536, 1536)).Equals(V(3072, 1536, 768, 0)));
  XVector4 s = V(2048, 2048, 2048, 2048);
  s.Scale(V(512, 512, 512, 512));
  EXPECT_TRUE(s.Equals(V(1024, 1024, 1024, 1024)));
}

TEST(XVector4, MagnitudeNormalizeAndMoves) {
  const XVector4 v = V(3072, 4096, 0, 0);
  EXPECT_EQ(v.magnitude().raw, 5120);
  EXPECT_EQ(XVector4::SqrMagnitude(v).raw, 25600);
  // The length is 5.0, so the parts are 3/5 and 4/5 of 1024: 614.4 and 819.2, rounded to 614 and
  // 819.
  EXPECT_TRUE(v.normalized().Equals(V(614, 819, 0, 0)));
  EXPECT_TRUE(XVector4::Normalize(V(1, 0, 0, 0)).Equals(XVector4::zero()));
  XVector4 n = v;
  n.Normalize();
  EXPECT_TRUE(n.Equals(v.normalized()));
  EXPECT_EQ(XVector4::Distance(V(0, 0, 0, 0), v).raw, 5120);
  EXPECT_TRUE(XVector4::MoveTowards(V(0, 0, 0, 0), v, R(10240)).Equals(v));
  EXPECT_TRUE(XVector4::MoveTowards(V(0, 0, 0, 0), v, R(1024)).Equals(V(614, 819, 0, 0)));
  EXPECT_TRUE(XVector4::MoveTowards(v, v, R(0)).Equals(v));
  // A factor of 4096 is 4.0 and is clamped to 1, so the end point comes back; the unclamped call
  // below takes 2.0 and goes twice as far.
  EXPECT_TRUE(XVector4::Lerp(V(0, 0, 0, 0), V(2048, 0, 0, -2048), R(4096)).Equals(V(2048, 0, 0, -2048)));
  EXPECT_TRUE(XVector4::LerpUnclamped(V(0, 0, 0, 0), V(2048, 0, 0, -2048), R(2048)).Equals(V(4096, 0, 0, -4096)));
  EXPECT_TRUE(XVector4::Project(V(2048, 3072, 0, 0), V(1024, 0, 0, 0)).Equals(V(2048, 0, 0, 0)));
  EXPECT_TRUE(XVector4::Min(V(1, 5, -3, 0), V(2, 4, -4, 0)).Equals(V(1, 4, -4, 0)));
  EXPECT_TRUE(XVector4::Max(V(1, 5, -3, 0), V(2, 4, -4, 0)).Equals(V(2, 5, -3, 0)));
}

TEST(XVector4, HashTextAndParse) {
  EXPECT_EQ(V(1, 2, 8, 6).GetHashCode(), 1 ^ (2 << 2) ^ (8 >> 2) ^ (6 >> 1));
  // The right shift keeps the sign, so -1 >> 1 stays -1.
  EXPECT_EQ(V(0, 0, 0, -1).GetHashCode(), -1);
  EXPECT_EQ(V(1536, 0, 0, -1024).ToString(), "(1.500, 0.000, 0.000, -1.000)");
  EXPECT_EQ(V(1536, 0, 0, -1024).ToString("F1"), "(1.5, 0.0, 0.0, -1.0)");
  EXPECT_TRUE(XVector4::Parse("(1, 2, 3, 4)").Equals(V(1024, 2048, 3072, 4096)));
  try {
    XVector4::Parse("1 2 3");
    FAIL();
  } catch (const std::invalid_argument& e) {
    EXPECT_STREQ(e.what(), "The input text must contains 4 elements.");
  }
  EXPECT_TRUE(XVector4::one().Equals(V(1024, 1024, 1024, 1024)));
}

}  // namespace
}  // namespace harbor
