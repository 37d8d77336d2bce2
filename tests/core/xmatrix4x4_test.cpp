/*
 * Checks fixed-point matrices by raw value, where 1024 stands for one, so expectations are exact
 * integers unless a tolerance in raw units is given. The first test pins down the element names
 * and indexers that the later ones read results through. Inverses are checked against known
 * matrices, against an elimination repeated step by step in the test, and by multiplying back and
 * measuring the distance from identity. The last tests apply TRS matrices to points and vectors
 * and convert values from and to floats.
 */
#include "core/xmatrix4x4.h"

#include <random>

#include <gtest/gtest.h>

#include "core/xint_math_tools.h"

namespace harbor {
namespace {

XNumber R(int32_t raw) { return XNumber::create_row(raw); }
XVector3 V(int32_t x, int32_t y, int32_t z) { return XVector3(R(x), R(y), R(z)); }

// The largest element-wise distance of a · b from identity, in raw units.
int32_t distanceFromIdentityOfProduct(const XMatrix4x4& a, const XMatrix4x4& b) {
  int32_t worst = 0;
  for (int i = 0; i < 4; ++i) {
    for (int j = 0; j < 4; ++j) {
      int64_t sum = 0;
      // Raw products carry a factor of 1024 · 1024, so they are summed in 64 bits and shifted
      // once. Shifting each product alone could lose almost a raw unit four times per element.
      for (int k = 0; k < 4; ++k) sum += static_cast<int64_t>(a(i, k).raw) * b(k, j).raw;
      const int64_t v = sum >> 10;
      worst = std::max<int32_t>(worst, static_cast<int32_t>(std::llabs(v - (i == j ? 1024 : 0))));
    }
  }
  return worst;
}

TEST(XMatrix4x4, ElementOrderAndIndexers) {
  XMatrix4x4 m;
  // Filling by position shows the column-major layout, index = row + 4 · column: position 1 is
  // m10, position 4 is m01, and (2, 3) is 2 + 12 = 14.
  for (int i = 0; i < 16; ++i) m[i] = R(i);
  EXPECT_EQ(m.m00.raw, 0);
  EXPECT_EQ(m.m10.raw, 1);
  EXPECT_EQ(m.m01.raw, 4);
  EXPECT_EQ(m.m33.raw, 15);
  EXPECT_EQ(m(2, 3).raw, 14);
  EXPECT_EQ(m(4, 0).raw, 4);  // the row is not checked on its own, only the resulting index
  EXPECT_TRUE(m.GetColumn(1).Equals(XVector4(R(4), R(5), R(6), R(7))));
  EXPECT_TRUE(m.GetRow(1).Equals(XVector4(R(1), R(5), R(9), R(13))));
  m.SetRow(0, XVector4(R(-1), R(-2), R(-3), R(-4)));
  EXPECT_EQ(m.m02.raw, -3);
  m.SetColumn(3, XVector4(R(7), R(7), R(7), R(7)));
  EXPECT_EQ(m.m23.raw, 7);
  try {
    (void)m[16];
    FAIL();
  } catch (const std::out_of_range& e) {
    EXPECT_STREQ(e.what(), "Invalid matrix index!");
  }
  EXPECT_THROW((void)m(0, 4), std::out_of_range);
  EXPECT_THROW((void)m[-1], std::out_of_range);
  EXPECT_THROW((void)m.GetColumn(4), std::out_of_range);
  // Row + 4 · column is 10737418235 here, or 2147483643 if cut to 32 bits, so the index is out of
  // range either way.
  EXPECT_THROW((void)m(INT32_MAX, INT32_MAX), std::out_of_range);
  EXPECT_THROW((void)m.GetRow(INT32_MIN), std::out_of_range);
}

TEST(XMatrix4x4, TransformScaleAndRotate) {
  const XMatrix4x4 t = XMatrix4x4::transform(V(1024, 2048, 3072));
  // transform puts the offset in the bottom row, while TRS further down puts it in the last column
  // (m03, m13). One cannot replace the other without a transpose.
  EXPECT_EQ(t.m30.raw, 1024);
  EXPECT_EQ(t.m31.raw, 2048);
  EXPECT_EQ(t.m32.raw, 3072);
  EXPECT_EQ(t.m03.raw, 0);
  EXPECT_EQ(t.m33.raw, 1024);
  const XMatrix4x4 s = XMatrix4x4::scale(V(2048, 3072, 512));
  EXPECT_EQ(s.m00.raw, 2048);
  EXPECT_EQ(s.m22.raw, 512);
  EXPECT_EQ(s.m33.raw, 1024);
  EXPECT_EQ(XMatrix4x4::rotate(XQuaternion::identity), XMatrix4x4::identity());
  // 92160 is 90 · 1024, a quarter turn in degrees.
  const XMatrix4x4 r = XMatrix4x4::rotate(XQuaternion::Euler(R(0), R(92160), R(0)));
  EXPECT_NEAR(r.m02.raw, 1024, 2);
  EXPECT_NEAR(r.m20.raw, -1024, 2);
  EXPECT_NEAR(r.m00.raw, 0, 2);
  EXPECT_NEAR(r.m11.raw, 1024, 2);
}

TEST(XMatrix4x4, GetInverseOfSimpleMatrices) {
  EXPECT_EQ(XMatrix4x4::identity().getInverse(), XMatrix4x4::identity());
  EXPECT_EQ(XMatrix4x4::scale(V(2048, 2048, 2048)).getInverse(), XMatrix4x4::scale(V(512, 512, 512)));
  EXPECT_EQ(XMatrix4x4::transform(V(1024, 2048, 3072)).getInverse(), XMatrix4x4::transform(V(-1024, -2048, -3072)));
}

TEST(XMatrix4x4, GetInverseExchangesRowsOnlyAtAZeroPivot) {
  // A quarter turn about y puts 0 in the first pivot.
  const XMatrix4x4 r = XMatrix4x4::rotate(XQuaternion::Euler(R(0), R(92160), R(0)));
  // The pivot must be exactly 0, since even 1 raw unit would count as non-zero and need no row
  // exchange.
  ASSERT_EQ(r.m00.raw, 0);
  const XMatrix4x4 inverse = r.getInverse();
  EXPECT_LE(distanceFromIdentityOfProduct(r, inverse), 4);
  // The inverse of a rotation is its transpose.
  for (int i = 0; i < 4; ++i) {
    for (int j = 0; j < 4; ++j) EXPECT_NEAR(inverse(i, j).raw, r(j, i).raw, 4) << i << "," << j;
  }
  // Non-zero pivots: the elimination without exchanges, step by step.
  XMatrix4x4 m = XMatrix4x4::identity();
  // The first pivot is 1024 and the second becomes 1024 - 512 · 300 / 1024 = 874, so no exchange
  // is due.
  m.m01 = R(512);
  m.m10 = R(300);
  m.m23 = R(-700);
  XMatrix4x4::Grid g = m.getExpandMatrix();
  for (size_t i = 0; i < 4; ++i) {
    // A copy is needed because the division below overwrites g[i][i]. A reference would divide the
    // rest of the row by the new value.
    const XNumber p = g[i][i];
    for (auto& e : g[i]) e = e / p;
    for (size_t k = 0; k < 4; ++k) {
      if (k == i) continue;
      // Also a copy, as g[k][i] changes at j == i while later columns still need the old factor.
      const XNumber f = g[k][i];
      for (size_t j = 0; j < 8; ++j) g[k][j] = g[k][j] - g[i][j] * f;
    }
  }
  // Equality is exact, so getInverse has to match this loop in its rounding too, including
  // dividing the row before subtracting it.
  EXPECT_EQ(m.getInverse(), XMatrix4x4::getNewMatrix(g));
  // A singular matrix gives zero rows, without a trap.
  XMatrix4x4 singular = XMatrix4x4::zero();
  // Every pivot is 0, and XNumber defines x / 0 as 0, so the division step above would clear the
  // whole row.
  EXPECT_EQ(singular.getInverse(), XMatrix4x4::zero());
}

TEST(XMatrix4x4, GetInverseOfRandomWellConditionedMatrices) {
  // Diagonally dominant matrices: every pivot of the elimination stays large, so fixed point
  // loses little. (Without partial pivoting a tiny pivot would lose precision by design.)
  std::mt19937 rng(31337);
  // The three other elements of a row add up to at most 1800, below the smallest diagonal of 2048.
  std::uniform_int_distribution<int32_t> diagonal(2048, 4096), offDiagonal(-600, 600), sign(0, 1);
  int32_t worst = 0;
  for (int n = 0; n < 500; ++n) {
    XMatrix4x4 m;
    for (int i = 0; i < 4; ++i) {
      for (int j = 0; j < 4; ++j) m(i, j) = R(i == j ? diagonal(rng) * (sign(rng) ? 1 : -1) : offDiagonal(rng));
    }
    worst = std::max(worst, distanceFromIdentityOfProduct(m, m.getInverse()));
  }
  EXPECT_LE(worst, 8);
}

TEST(XMatrix4x4, SinglePrecisionOperations) {
  const XMatrix4x4 t = XMatrix4x4::TRS(V(1024, 2048, 3072), XQuaternion::identity, V(2048, 2048, 2048));
  EXPECT_EQ(t.m03.raw, 1024);
  EXPECT_EQ(t.m13.raw, 2048);
  EXPECT_EQ(t.m00.raw, 2048);
  // Scale comes before translation: 2 · 1 + 1 = 3 in x. MultiplyVector leaves the translation out
  // and gives 2.
  EXPECT_EQ(t.MultiplyPoint(V(1024, 0, 0)), V(3072, 2048, 3072));
  EXPECT_EQ(t.MultiplyPoint3x4(V(1024, 0, 0)), V(3072, 2048, 3072));
  EXPECT_EQ(t.MultiplyVector(V(1024, 0, 0)), V(2048, 0, 0));
  EXPECT_EQ(t.inverse().MultiplyPoint(V(3072, 2048, 3072)), V(1024, 0, 0));
  XMatrix4x4 s;
  s.SetTRS(V(0, 0, 0), XQuaternion::Euler(R(0), R(92160), R(0)), V(1024, 1024, 1024));
  const XVector3 p = s.MultiplyVector(V(1024, 0, 0));
  EXPECT_NEAR(p.z.raw, -1024, 2);
  EXPECT_EQ(XMatrix4x4::zero().inverse(), XMatrix4x4::zero());
}

TEST(XIntMathTools, ConvertTruncatesEveryComponent) {
  EXPECT_EQ(XIntMathTools::Convert(-1.9999f).raw, -2047);
  EXPECT_EQ(XIntMathTools::Convert(std::array<float, 2>{1.5f, 1e20f}), XVector2(R(1536), XNumber::MaxValue));
  EXPECT_EQ(XIntMathTools::Convert(std::array<float, 3>{0.5f, -0.5f, 0.0f}), V(512, -512, 0));
  EXPECT_EQ(XIntMathTools::Convert(std::array<float, 4>{0, 0, 0, 1}), XQuaternion::identity);
  EXPECT_EQ(XQuaternion::identity.toFloats(), (std::array<float, 4>{0, 0, 0, 1}));
  EXPECT_EQ(V(1536, -512, 1).toFloats(), (std::array<float, 3>{1.5f, -0.5f, 1.0f / 1024}));
  EXPECT_EQ(XVector2(R(-1024), R(2048)).toFloats(), (std::array<float, 2>{-1.0f, 2.0f}));
  std::array<float, 16> f{};
  f[0] = f[5] = f[10] = f[15] = 1;
  f[12] = 2.5f;  // row 0, column 3
  const XMatrix4x4 m = XIntMathTools::Convert(f);
  EXPECT_EQ(m.m03.raw, 2560);
  // Exact equality holds because 1 and 2.5 need no more than ten fraction bits.
  EXPECT_EQ(m.toFloats(), f);
}

}  // namespace
}  // namespace harbor
