/*
 * Checks the unreduced arithmetic of XFraction and its conversions, with zero, negative and
 * overflowing operands among them.
 */
#include "core/xfraction.h"

#include <gtest/gtest.h>

namespace harbor {
namespace {

TEST(XFraction, ArithmeticIsNeverReduced) {
  const XFraction a(1, 2), b(1, 3);
  struct Case {
    const char* name;
    XFraction got;
    int32_t num, den;
  };
  // Sums cross-multiply, so 1/2 + 1/2 is (1 * 2 + 1 * 2) / (2 * 2) = 4/4. Products wrap in 32
  // bits: INT32_MAX * 2 is -2.
  const Case cases[] = {{"sum", a + b, 5, 6},
                        {"difference", a - b, 1, 6},
                        {"product", a * b, 1, 6},
                        {"quotient", a / b, 3, 2},
                        {"sum of equal halves", a + a, 4, 4},
                        {"wraps", XFraction(INT32_MAX, 1) * XFraction(2, 1), -2, 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.got.Numerator, c.num);
    EXPECT_EQ(c.got.Denominator, c.den);
  }
}

TEST(XFraction, Conversions) {
  EXPECT_EQ(static_cast<int32_t>(XFraction(7, 2)), 3);
  EXPECT_EQ(static_cast<int32_t>(XFraction(-7, 2)), -3);
  EXPECT_EQ(static_cast<int32_t>(XFraction(7, 0)), 0);
  EXPECT_EQ(static_cast<int32_t>(XFraction(7, -1)), -7);
  // The true quotient 2^31 doesn't fit in 32 bits, and the plain C++ division would be undefined.
  EXPECT_EQ(static_cast<int32_t>(XFraction(INT32_MIN, -1)), INT32_MIN);
  EXPECT_FLOAT_EQ(static_cast<float>(XFraction(1, 4)), 0.25f);
  // FromFloat scales by 1000 and truncates, 1234.5 to 1234.
  const XFraction f = XFraction::FromFloat(1.2345f);
  EXPECT_EQ(f.Numerator, 1234);
  EXPECT_EQ(f.Denominator, 1000);
  EXPECT_EQ(XFraction::FromFloat(-1e30f).Numerator, INT32_MIN);
  EXPECT_EQ(XFraction::FromInt(5).Denominator, 1);
  EXPECT_EQ(XFraction::getGCD(12, -18), 6u);
  EXPECT_EQ(XFraction::getGCD(0, 0), 0u);
}

}  // namespace
}  // namespace harbor
