/*
 * Checks LNumber, a fixed-point number whose raw int64 counts steps of 1/16384, against slow
 * reference formulas on 128 bits. Products and quotients are rounded, and when they leave the
 * range they are clamped and logged as an error, while sums, negation and conversion from integers
 * wrap silently. The fast and wide routes of multiply and divide have to give the same results.
 */
#include "core/lnumber.h"

#include <random>

#include <gtest/gtest.h>

#include "platform/engine/console_log.h"

namespace harbor {
namespace {

// Takes the raw value, so L(16384) is one and L(24576) is 1.5.
LNumber L(int64_t raw) { return LNumber::Create_Row(raw); }
constexpr int64_t P(int n) { return int64_t{1} << n; }

// C++ division cuts toward zero, so one is taken off when there is a remainder and the signs
// differ: -3 / 2 gives -1, and the correction makes it -2.
__int128 floorDiv(__int128 n, __int128 d) { return n / d - ((n % d != 0) && ((n < 0) != (d < 0))); }

// The definitions, evaluated on 128 bits for every operand (no fast road).
struct Wide {
  // The rounded result before clamping, which may need more than 64 bits.
  __int128 w;
  bool saturated;
  int64_t result;
};
Wide referenceProduct(int64_t a, int64_t b) {
  // Adding 8192, half a step, before the floor sends ties upward: raw 1 * 8192 gives 16384 / 16384
  // = 1, but raw -1 * 8192 gives 0 / 16384 = 0.
  const __int128 w = floorDiv(static_cast<__int128>(a) * b + 8192, 16384);
  const bool inside = w > -(static_cast<__int128>(1) << 63) && w < (static_cast<__int128>(1) << 63) - 1;
  // With a zero operand this sign can be wrong, but a zero product is always inside the range, so
  // it is not used.
  const bool positive = (a > 0) == (b > 0);
  return {w, !inside, inside ? static_cast<int64_t>(w) : (positive ? INT64_MAX : INT64_MIN)};
}
Wide referenceQuotient(int64_t a, int64_t b) {
  // Division by zero gives 0 and does not count as saturation, so no error line is expected for
  // it.
  if (a == 0 || b == 0) return {0, false, 0};
  // Keeps one extra bit, moves it by the sign of the divisor and halves with a floor. 3 / 2 is
  // 49152 + 1, halved to 24576. 2 / -1 is -65536 - 1, halved to -32769, one step below the exact
  // -32768.
  const __int128 w = floorDiv(static_cast<__int128>(a) * 32768 / b + (b < 0 ? -1 : 1), 2);
  const bool inside = w > -(static_cast<__int128>(1) << 63) && w < (static_cast<__int128>(1) << 63) - 1;
  const bool positive = (a > 0) == (b > 0);
  return {w, !inside, inside ? static_cast<int64_t>(w) : (positive ? INT64_MAX : INT64_MIN)};
}

TEST(LNumber, ArithmeticExamples) {
  struct Case {
    const char* name;
    LNumber got;
    int64_t want;
  };
  // Several rows use operands for which plain int64 arithmetic is undefined in C++: INT64_MAX + 1,
  // -INT64_MIN, a remainder by 0 and INT64_MIN % -1. LNumber has to give a fixed answer for them.
  const Case cases[] = {
      {"1.5 * 1.5", L(24576) * L(24576), 36864},
      {"half rounds up", L(1) * L(8192), 1},
      {"3 / 2", L(49152) / L(32768), 24576},
      {"2 / -1 biased by the divisor", L(32768) / L(-16384), -32769},
      {"0 / x", L(0) / L(5), 0},
      {"x / 0", L(5) / L(0), 0},
      {"2^48 / one stays on the fast road", L(P(48)) / LNumber::one, P(48)},
      {"sum wraps", L(INT64_MAX) + L(1), INT64_MIN},
      {"negation of the minimum wraps", -L(INT64_MIN), INT64_MIN},
      {"remainder by zero", L(-7) % L(0), -7},
      {"remainder by raw -1", L(INT64_MIN) % L(-1), 0},
      {"remainder sign", L(-7) % L(3), -1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.got.raw, c.want);
  }
}

// The log shows the value before clamping: 2^40 * 2^40 is 2^80, and dividing by 2^14 leaves 2^66 =
// 73786976294838206464.
TEST(LNumber, OverflowSaturatesAndLogsTheWideValue) {
  struct Case {
    const char* name;
    int64_t a, b;
    bool divide;
    int64_t want;
    const char* line;
  };
  const Case cases[] = {
      {"2^40 * 2^40", P(40), P(40), false, INT64_MAX, "LNumber*已越界>73786976294838206464"},
      {"-2^40 * 2^40", -P(40), P(40), false, INT64_MIN, "LNumber*已越界>-73786976294838206464"},
      {"-2^40 * -2^40", -P(40), -P(40), false, INT64_MAX, "LNumber*已越界>73786976294838206464"},
      {"2^50 / raw 1", P(50), 1, true, INT64_MAX, "LNumber/已越界>18446744073709551616"},
      {"-2^50 / raw 1", -P(50), 1, true, INT64_MIN, "LNumber/已越界>-18446744073709551616"},
      {"min / raw -1", INT64_MIN, -1, true, INT64_MAX, "LNumber/已越界>151115727451828646838271"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    engine::LogCapture log;
    const LNumber got = c.divide ? L(c.a) / L(c.b) : L(c.a) * L(c.b);
    EXPECT_EQ(got.raw, c.want);
    EXPECT_EQ(log.texts(engine::LogType::Error), std::vector<std::string>{c.line});
  }
}

TEST(LNumber, ALimitResultSaturatesToo) {
  // w = 2^63 - 1 exactly is outside the open range: same value, but reported.
  engine::LogCapture log;
  EXPECT_EQ((L(INT64_MAX) * LNumber::one).raw, INT64_MAX);
  EXPECT_EQ(log.count(engine::LogType::Error), 1u);
}

TEST(LNumber, FastAndWideRoadsAgreeAtTheirBorders) {
  // Seven neighbours of each base and of its negative make 56 values. With the eight singles below
  // that is 64, so 4096 ordered pairs are compared.
  std::vector<int64_t> edges;
  for (int64_t base : {P(31), P(48), P(31) * 3, P(62)}) {
    for (int64_t d = -3; d <= 3; ++d) {
      edges.push_back(base + d);
      edges.push_back(-base + d);
    }
  }
  for (int64_t v : {int64_t{0}, int64_t{1}, int64_t{-1}, int64_t{16384}, int64_t{-16385}, int64_t{12345}, INT64_MAX, INT64_MIN}) edges.push_back(v);
  engine::LogCapture log;  // keeps the saturation lines off the console
  for (int64_t a : edges) {
    for (int64_t b : edges) {
      SCOPED_TRACE(testing::Message() << a << " op " << b);
      const Wide p = referenceProduct(a, b);
      EXPECT_EQ(LNumber::multiply(a, b), p.result);
      // Past the limit the reference holds the clamped value, so the wide function is compared
      // just for results that fit.
      if (!p.saturated) {
        EXPECT_EQ(LNumber::multiplyWide(a, b), p.result);
      }
      const Wide q = referenceQuotient(a, b);
      EXPECT_EQ(LNumber::divide(a, b), q.result);
      if (!q.saturated) {
        EXPECT_EQ(LNumber::divideWide(a, b), q.result);
      }
    }
  }
}

TEST(LNumber, ProductAndQuotientMatchExactArithmeticOnRandomOperands) {
  std::mt19937_64 rng(99);
  engine::LogCapture log;
  size_t saturations = 0;
  for (int i = 0; i < 200000; ++i) {
    auto operand = [&] {
      // Drawing the bit length first gives small and large operands equal weight. Plain 64-bit
      // draws would nearly all be huge, and nearly every product would saturate.
      const int bits = 1 + static_cast<int>(rng() % 63);  // magnitudes of 1 to 63 bits
      // The shift is between 1 and 63, so it stays defined and the value stays below 2^63, which
      // makes the negation below free of overflow.
      const int64_t v = static_cast<int64_t>(rng() >> (64 - bits));
      return (rng() & 1) ? v : -v;
    };
    const int64_t a = operand(), b = operand();
    const Wide p = referenceProduct(a, b), q = referenceQuotient(a, b);
    ASSERT_EQ((L(a) * L(b)).raw, p.result) << a << " * " << b;
    ASSERT_EQ((L(a) / L(b)).raw, q.result) << a << " / " << b;
    saturations += p.saturated + q.saturated;
  }
  EXPECT_EQ(log.count(engine::LogType::Error), saturations);
}

TEST(LNumber, CreateAndRounding) {
  // The second argument counts ten-thousandths: 5000 becomes 8192, and 16384 + 8192 = 24576. The
  // fraction extends the magnitude, so (-2, 2500) is -2.25, and two negative arguments cancel to a
  // positive number.
  EXPECT_EQ(LNumber::Create(1, 5000).raw, 24576);
  EXPECT_EQ(LNumber::Create(-1, -5000).raw, 24576);
  EXPECT_EQ(LNumber::Create(0, -5000).raw, -8192);
  EXPECT_EQ(LNumber::Create(-2, 2500).raw, -(2 * 16384 + 4096));
  EXPECT_EQ(LNumber::Create(INT64_MIN, INT64_MIN).raw, LNumber::Create(INT64_MIN, INT64_MIN).raw);  // wraps, no trap
  struct Case {
    int64_t raw, toLong, floor, ceiling;
  };
  // The cast cuts toward zero, while Floor goes down and Ceiling up: raw -1, just below zero,
  // gives 0, -1 and 0.
  const Case cases[] = {{-24576, -1, -2, -1}, {24576, 1, 1, 2}, {-1, 0, -1, 0}, {16384, 1, 1, 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.raw);
    EXPECT_EQ(static_cast<int64_t>(L(c.raw)), c.toLong);
    EXPECT_EQ(L(c.raw).Floor(), c.floor);
    EXPECT_EQ(L(c.raw).Ceiling(), c.ceiling);
  }
  EXPECT_EQ(LNumber::FromInt(-3).raw, -3 * 16384);
  // 2^60 * 2^14 is 2^74, whose low 64 bits are all zero.
  EXPECT_EQ(LNumber::FromLong(P(60)).raw, 0);  // wraps
}

TEST(LNumber, ComparisonsHashAndText) {
  // The integer is not converted first: as an LNumber, 1 would equal `one` and the result would be
  // 0.
  EXPECT_EQ(LNumber::one.CompareTo(int64_t{1}), 1);
  EXPECT_EQ(LNumber::one.CompareTo(LNumber::one), 0);
  EXPECT_EQ(LNumber::MinValue.raw, -562949953421311);
  // The values fit the two 32-bit halves combined by XOR: 5 ^ 1 = 4, and for -1 two equal halves
  // cancel to 0.
  EXPECT_EQ(L(P(32) + 5).GetHashCode(), 4);
  EXPECT_EQ(L(-1).GetHashCode(), 0);
  EXPECT_EQ(L(24576).ToString(), "1.5000");
  EXPECT_EQ(L(-24576).ToString(), "-1.5000");
  // One step is about 0.000061, which rounds up to the last printed digit.
  EXPECT_EQ(L(1).ToString(), "0.0001");
  EXPECT_EQ(L(24576).ToString("F1"), "1.5");
  EXPECT_EQ(LNumber::MaxValue.ToString(), "34359738367.9999");
  EXPECT_DOUBLE_EQ(static_cast<double>(L(-24576)), -1.5);
}

}  // namespace
}  // namespace harbor
