/*
 * Pins down the arithmetic, rounding, conversion and text rules of a 32-bit fixed-point number
 * with ten fraction bits, so a raw value of 1024 is one. Tables hold the edge cases, mostly ties,
 * zero divisors and overflow, and each row is traced so that a failure names its case. Random
 * operands are then compared with exact 128-bit arithmetic that restates the definitions without
 * shifts. The exact raw results matter because the operators differ on purpose in how they round:
 * a change of one raw unit is a failure here.
 */
#include "core/xnumber.h"

#include <random>

#include <gtest/gtest.h>

namespace harbor {
namespace {

XNumber R(int32_t raw) { return XNumber::create_row(raw); }

TEST(XNumber, ArithmeticFollowsTheRoundingRules) {
  struct Case {
    const char* name;
    XNumber got;
    int32_t want;
  };
  // A product is (a · b + 512) >> 10, so -1 · 512 gives 0 and not -1. A quotient is 2048a / b
  // truncated, plus 1 or minus 1 by the divisor's sign, then halved downward: for 2 / -1 that is
  // -4096 - 1 = -4097, giving -2049. MinValue / -epsilon reaches 2^41 - 1, whose low 32 bits are
  // all ones, hence -1. MinValue % -1 needs its own row because plain int32_t arithmetic leaves it
  // undefined.
  const Case cases[] = {
      {"1.5 * 1.5", R(1536) * R(1536), 2304},
      {"-1.5 * 1.5", R(-1536) * R(1536), -2304},
      {"half rounds up", R(1) * R(512), 1},
      {"negative half rounds up", R(-1) * R(512), 0},
      {"2 / -1 biased by the divisor", R(2048) / R(-1024), -2049},
      {"-2 / -1 biased by the divisor", R(-2048) / R(-1024), 2047},
      {"3 / 2 exact", R(3072) / R(2048), 1536},
      {"x / 0", R(3072) / R(0), 0},
      {"0 / x", R(0) / R(7), 0},
      {"MinValue / -epsilon keeps the low 32 bits", XNumber::MinValue / R(-1), -1},
      {"product wraps", XNumber::MaxValue * R(2048), static_cast<int32_t>(((int64_t{INT32_MAX} * 2048 + 512) >> 10) & 0xFFFFFFFF)},
      {"sum wraps", XNumber::MaxValue + R(1), INT32_MIN},
      {"negation of MinValue wraps", -XNumber::MinValue, INT32_MIN},
      {"remainder has the dividend's sign", R(-5000) % R(1024), -5000 % 1024},
      {"remainder by zero is the dividend", R(-5000) % R(0), -5000},
      {"MinValue % -1", XNumber::MinValue % R(-1), 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.got.raw, c.want);
  }
}

// floor(n / d) for d > 0, written without the shift the code uses.
__int128 floorDiv(__int128 n, __int128 d) { return n / d - ((n % d != 0) && ((n < 0) != (d < 0))); }

TEST(XNumber, ProductAndQuotientMatchExactArithmeticOnRandomOperands) {
  std::mt19937_64 rng(20240611);
  // Choosing the bit width first makes small and large magnitudes equally common, where a plain
  // uniform draw would seldom give small ones. Width 0 always gives 0, so zero operands do occur.
  // The range is symmetric and leaves out INT32_MIN.
  auto operand = [&]() -> int32_t {
    const int bits = static_cast<int>(rng() % 32);
    return static_cast<int32_t>(static_cast<int64_t>(rng() % (uint64_t{1} << bits)) * ((rng() & 1) ? 1 : -1));
  };
  for (int i = 0; i < 200000; ++i) {
    const int32_t a = operand(), b = operand();
    // Rounded product: the exact a·b/1024 rounded half up, then cut to 32 bits.
    const __int128 product = floorDiv(static_cast<__int128>(a) * b * 2 + 1024, 2048);
    // The casts keep the low 32 bits of the exact result, which is the expected wrap on overflow.
    ASSERT_EQ((R(a) * R(b)).raw, static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(product)))) << a << " * " << b;
    // A zero dividend is checked apart because the formula below would give (0 - 1) / 2 rounded
    // down, -1, for a negative divisor, while the expected result is 0.
    if (b == 0 || a == 0) {
      ASSERT_EQ((R(a) / R(b)).raw, 0);
      continue;
    }
    // Rounded quotient: 2048a/b truncated, biased by the divisor's sign, halved toward -inf.
    // Wherever the result fits, it lies within 1.5 raw of the exact 1024a/b (the bias toward
    // the divisor's sign adds up to half a raw to the rounding).
    const __int128 num = static_cast<__int128>(a) * 2048;
    const __int128 q = num / b;  // truncating, as the definition says
    const __int128 want = floorDiv(q + (b > 0 ? 1 : -1), 2);
    const int32_t got = (R(a) / R(b)).raw;
    ASSERT_EQ(got, static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(want)))) << a << " / " << b;
    // After a wrap the result has no meaningful distance to the exact quotient, so the error bound
    // is limited to values that fit.
    if (want >= INT32_MIN && want <= INT32_MAX) {
      // The error is kept multiplied by b, which avoids another rounding. For 2 / -1 it is 1024
      // with |b| = 1024, one raw unit, and 2 · 1024 <= 3 · 1024 holds.
      const __int128 error = static_cast<__int128>(got) * b - static_cast<__int128>(a) * 1024;
      ASSERT_LE(2 * (error < 0 ? -error : error), 3 * static_cast<__int128>(b < 0 ? -b : b)) << a << " / " << b;
    }
  }
}

TEST(XNumber, CreateTakesThousandthsAndASharedSign) {
  struct Case {
    int32_t i, f, raw;
  };
  // The signs of both parts multiply, so -1 and -500 give +1.5. Thousandths are truncated: 999 ·
  // 1024 / 1000 = 1022.98 becomes 1022, and 2048 + 1022 = 3070.
  const Case cases[] = {{1, 500, 1536}, {-1, 500, -1536}, {0, -500, -512}, {-1, -500, 1536}, {0, 1, 1}, {3, 0, 3072}, {2, 999, 3070}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.i << ", " << c.f);
    EXPECT_EQ(XNumber::create(c.i, c.f).raw, c.raw);
    EXPECT_EQ(XNumber(c.i, c.f).raw, c.raw);
  }
  EXPECT_EQ(XNumber::create(INT32_MIN, 0).raw, 0);  // wraps, no trap
}

TEST(XNumber, RoundingToIntegers) {
  struct Case {
    int32_t raw, toInt, floor, ceiling, round;
  };
  // The cast truncates toward zero, while floor goes down. round adds a half and goes down, so
  // -1.5 gives -1 and 1.5 gives 2.
  const Case cases[] = {{-1536, -1, -2, -1, -1}, {1536, 1, 1, 2, 2}, {-512, 0, -1, 0, 0}, {1023, 0, 0, 1, 1}, {-1, 0, -1, 0, 0}, {0, 0, 0, 0, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.raw);
    EXPECT_EQ(static_cast<int32_t>(R(c.raw)), c.toInt);
    EXPECT_EQ(R(c.raw).floor(), c.floor);
    EXPECT_EQ(R(c.raw).ceiling(), c.ceiling);
    EXPECT_EQ(R(c.raw).round(), c.round);
  }
}

TEST(XNumber, ConversionsSaturateFromFloatAndWrapFromInt) {
  EXPECT_EQ(XNumber::FromFloat(1.5f).raw, 1536);
  EXPECT_EQ(XNumber::FromFloat(-1.9999f).raw, -2047);
  EXPECT_EQ(XNumber::FromFloat(1e30f), XNumber::MaxValue);
  EXPECT_EQ(XNumber::FromFloat(-1e30f), XNumber::MinValue);
  EXPECT_EQ(XNumber::FromFloat(std::numeric_limits<float>::quiet_NaN()).raw, 0);
  EXPECT_EQ(XNumber::FromFloat(std::numeric_limits<float>::infinity()), XNumber::MaxValue);
  EXPECT_EQ(XNumber::FromInt(3).raw, 3072);
  // 3000000 · 1024 = 3072000000 exceeds INT32_MAX and wraps to a negative raw value. The expected
  // value shifts an unsigned number so that the wrap is well defined.
  EXPECT_EQ(XNumber::FromInt(3000000).raw, static_cast<int32_t>(3000000u << 10));
  EXPECT_EQ(XNumber::FromUInt(4000000000u).raw, static_cast<int32_t>(4000000000u << 10));
  EXPECT_DOUBLE_EQ(static_cast<double>(R(-1536)), -1.5);
  EXPECT_FLOAT_EQ(static_cast<float>(R(1)), 1.0f / 1024);
}

TEST(XNumber, ComparisonsAndSharedValues) {
  // NegativeInfinity holds 0, so negative numbers compare below it.
  EXPECT_EQ(XNumber::NegativeInfinity, XNumber::zero);
  EXPECT_NE(XNumber::NegativeInfinity, XNumber::MinValue);
  EXPECT_EQ(XNumber::one.CompareTo(1), 1);  // the int is a raw value
  EXPECT_EQ(XNumber::one.CompareTo(XNumber::two), -1);
  EXPECT_EQ(XNumber::one.CompareTo(1024), 0);
  EXPECT_TRUE(XNumber::minus_one < XNumber::zero);
  EXPECT_EQ(XNumber::hundred.raw, 102400);
  EXPECT_EQ(R(-7).GetHashCode(), -7);
  // The default tolerance is 1 raw unit and the limit itself counts as equal.
  EXPECT_TRUE(XNumber::Approximately(R(5), R(6)));
  EXPECT_FALSE(XNumber::Approximately(R(5), R(7)));
  EXPECT_TRUE(XNumber::Approximately(R(5), R(9), R(4)));
  // In 32 bits 0 - MinValue wraps to a negative number, which would pass as a tiny difference.
  EXPECT_FALSE(XNumber::Approximately(R(0), XNumber::MinValue, R(1)));
}

TEST(XNumber, XlerpUsesThe32BitTruncatedProduct) {
  XNumber ret;
  XNumber::xlerp(R(0), R(1024), R(512), ret);
  EXPECT_EQ(ret.raw, 512);
  // operator* would round this product to 0.
  XNumber::xlerp(R(0), R(-1), R(1), ret);
  EXPECT_EQ(ret.raw, -1);  // (-1 >> 10) rounds toward -inf
  XNumber::xlerp(R(0), R(1 << 21), R(1 << 11), ret);
  EXPECT_EQ(ret.raw, 0);  // 2^32 wraps to 0
}

TEST(XNumber, TextIsTheFloatWithThreeDecimals) {
  struct Case {
    int32_t raw;
    const char* text;
  };
  // 64 is exactly 0.0625 and prints as 0.063, so ties go away from zero and not to the even digit.
  // INT32_MAX prints as 2097152.000 because a float cannot hold 2097151.999.
  const Case cases[] = {{1536, "1.500"}, {-1536, "-1.500"}, {0, "0.000"}, {1, "0.001"}, {-1, "-0.001"}, {64, "0.063"}, {102, "0.100"},
                        {INT32_MAX, "2097152.000"}, {INT32_MIN, "-2097152.000"}};
  for (const auto& c : cases) EXPECT_EQ(R(c.raw).ToString(), c.text) << c.raw;
  EXPECT_EQ(R(1536).ToString("F1"), "1.5");
  EXPECT_EQ(R(1536).ToString("0.00"), "1.50");
  EXPECT_EQ(R(1536).ToString(""), "1.5");
  EXPECT_EQ(R(102).ToString("G"), "0.099609375");
  EXPECT_EQ(R(1).ToString("R"), "0.0009765625");
}

TEST(XNumber, ParseTable) {
  struct Case {
    const char* text;
    bool ok;
    int32_t raw;
  };
  // Fractions are truncated before the sign is applied, so 0.1 and -0.1 give 102 and -102. An
  // integer part that fits 32 bits may still wrap when scaled, as 3000000 does, whereas
  // 99999999999 does not fit and is rejected.
  const Case cases[] = {
      {"0.1", true, 102},
      {"-0.1", true, -102},
      {"3", true, 3072},
      {" 2.5 ", true, 2560},
      {"1.5", true, 1536},
      {"+3", true, 3072},
      {"3000000", true, static_cast<int32_t>(3000000u << 10)},
      {"3.", true, 3072},
      {"0.10000000000", true, 102},          // digits past the tenth are ignored
      {"0.99999999999999", true, 1023},
      {"0.5000000000999", true, 512},
      {"-2.75", true, -2816},
      {"1.2.3", false, 0},
      {"", false, 0},
      {"-", false, 0},
      {".5", false, 0},
      {"abc", false, 0},
      {"1.x", false, 0},
      {"1.1234567890x", false, 0},           // the digits past the tenth must still be digits
      {"2.5000000000 1", false, 0},
      {"0.12345678901234567890", false, 0},  // the fraction text does not fit 64 bits
      {"99999999999", false, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    // A non-zero start value shows that a failed parse also writes 0 to its output.
    XNumber n = R(77);
    EXPECT_EQ(XNumber::TryParse(c.text, n), c.ok);
    EXPECT_EQ(n.raw, c.raw);
  }
  EXPECT_EQ(XNumber::Parse("1.5").raw, 1536);
  try {
    XNumber::Parse("1.2.3");
    FAIL();
  } catch (const std::invalid_argument& e) {
    EXPECT_STREQ(e.what(), "Number.Parse: Illegal format1.2.3");
  }
}

TEST(XNumber, ParseFracPartTruncatesToTenBits) {
  // The argument is the fraction as ten decimal digits, so 1000000000 means 0.1: 102.4 is cut to
  // 102.
  EXPECT_EQ(XNumber::ParseFracPart(1000000000), 102);
  EXPECT_EQ(XNumber::ParseFracPart(5000000000), 512);
  EXPECT_EQ(XNumber::ParseFracPart(9999999999), 1023);
  std::mt19937_64 rng(7);
  for (int i = 0; i < 10000; ++i) {
    const int64_t d = static_cast<int64_t>(rng() % 10000000000ull);
    // The product stays near 10^13 at most, well within 64 bits.
    ASSERT_EQ(XNumber::ParseFracPart(d), d * 1024 / 10000000000) << d;
  }
}

}  // namespace
}  // namespace harbor
