// The sweep below checks all 2^31 arguments; optimise this file even in debug and sanitizer
// builds so that it stays quick (the checks stay instrumented).
#pragma GCC optimize("O2")

#include "core/xint_math.h"

#include <cmath>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "core/xvector2.h"
#include "platform/engine/console_log.h"

namespace harbor {
namespace {

// Builds a number from its raw form with ten fractional bits: 1024 is 1.0 and 1536 is 1.5.
XNumber R(int32_t raw) { return XNumber::create_row(raw); }

// The distance of v from the nearest integer, to show that a floor or a rounding is decided
// far from the boundary (so the table cannot depend on the precision used to build it).
long double margin(long double v) { return std::fabs(v - std::round(v)); }

TEST(XTriangleTable, CosTableFollowsItsRule) {
  const auto& t = XTriangleTable::cosTable;
  // Index i stands for i / 1024 radians, so the loop runs from 0 to 3216 / 1024 = 3.1406, just
  // short of pi.
  for (int i = 0; i < 3217; ++i) {
    SCOPED_TRACE(i);
    const long double v = 1024 * std::cos(static_cast<long double>(i) / 1024);
    // Entry 1 departs from the rule: 1024 * cos(1/1024) is about 1023.9995 and would floor to
    // 1023, but the table holds 1024.
    if (i == 1) {
      EXPECT_EQ(t[1], 1024);
      continue;
    }
    // At index 0 the value is exactly 1024, so there is no margin to ask for.
    if (i > 0) {
      EXPECT_GT(margin(v), 1e-9L);
    }
    EXPECT_EQ(t[static_cast<size_t>(i)], static_cast<int32_t>(std::floor(v)));
  }
  // Half pi is about 1608.5 in these units. Entry 1608 therefore lies just before the zero
  // crossing, with a value near 0.5 that floors to 0. At 3216 the value is slightly above -1024
  // and floors down to it.
  EXPECT_EQ(t[1607], 1);
  EXPECT_EQ(t[1608], 0);
  EXPECT_EQ(t[3216], -1024);
}

TEST(XTriangleTable, AsinAndAtanTablesFollowTheirRules) {
  for (int i = 0; i <= 1024; ++i) {
    SCOPED_TRACE(i);
    const long double x = static_cast<long double>(i) / 1024;
    const long double a = 1024 * std::asin(x), b = 1024 * std::atan(x);
    if (i > 0) {
      EXPECT_GT(margin(a), 1e-9L);
    }
    // The arctangent is rounded to nearest, so the critical boundary is a half, whereas the
    // floored arcsine is critical at whole numbers.
    EXPECT_GT(std::fabs(b - std::floor(b) - 0.5L), 1e-9L);
    EXPECT_EQ(XTriangleTable::asinTable[static_cast<size_t>(i)], static_cast<int32_t>(std::floor(a)));
    EXPECT_EQ(XTriangleTable::atanTable[static_cast<size_t>(i)], static_cast<int32_t>(std::floor(b + 0.5L)));
  }
  EXPECT_EQ(XTriangleTable::asinTable[1021], 1530);
  EXPECT_EQ(XTriangleTable::asinTable[1024], 1608);
  EXPECT_EQ(XTriangleTable::atanTable[1024], 804);
}

TEST(XIntMath, SqrtTableIsSixteenTimesTheRootFloored) {
  for (int i = 0; i < 256; ++i) {
    const int32_t v = XIntMath::sqrtTable[static_cast<size_t>(i)];
    // Tests floor(16 * sqrt(i)) by squares, without floating point. For i = 2: 22 * 22 = 484 <=
    // 512 < 529 = 23 * 23.
    EXPECT_TRUE(v * v <= 256 * i && (v + 1) * (v + 1) > 256 * i) << i;
  }
  EXPECT_EQ((std::vector<int32_t>(XIntMath::sqrtTable.begin(), XIntMath::sqrtTable.begin() + 5)), (std::vector<int32_t>{0, 16, 22, 27, 32}));
}

TEST(XIntMath, SqrtIntIsTheExactFloorOverItsWholeRange) {
  // hardware_concurrency may return 0, hence the lower limit.
  const unsigned threads = std::max(2u, std::thread::hardware_concurrency());
  // One slot per worker, so no two threads write the same element and no lock is needed. -1 means
  // no mismatch.
  std::vector<int64_t> firstBad(threads, -1);
  std::vector<std::thread> workers;
  const int64_t end = int64_t{1} << 31;
  for (unsigned t = 0; t < threads; ++t) {
    // t is captured by value because the loop goes on changing it while workers start. The rest is
    // held by reference and stays alive until the joins below.
    workers.emplace_back([&, t] {
      // The end of one range is computed by the same formula as the start of the next, so there is
      // neither a gap nor an overlap.
      const int64_t from = end * t / threads, to = end * (t + 1) / threads;
      // The floating-point root is just a first guess; the two loops after it correct it to the
      // exact floor.
      int64_t r = static_cast<int64_t>(std::sqrt(static_cast<double>(from)));
      while (r * r > from) --r;
      while ((r + 1) * (r + 1) <= from) ++r;
      for (int64_t n = from; n < to; ++n) {
        // When n grows by one, its root grows by at most one, so a single step keeps r exact
        // without another square root.
        if ((r + 1) * (r + 1) <= n) ++r;
        if (XIntMath::Sqrt_Int(static_cast<int32_t>(n)) != r) {
          firstBad[t] = n;
          return;
        }
      }
    });
  }
  for (auto& w : workers) w.join();
  for (int64_t bad : firstBad) EXPECT_EQ(bad, -1);
  EXPECT_EQ(XIntMath::Sqrt_Int(-1), 0);
  EXPECT_EQ(XIntMath::Sqrt_Int(INT32_MIN), 0);
}

TEST(XIntMath, SqrtLongIsTheFloorAndWrapsAbove2To31) {
  struct Case {
    int64_t x;
    int32_t root;
  };
  // The result is kept in 32 bits, so the root of 2^62, which is 2^31, wraps to INT32_MIN. The
  // rows at 46341 * 46341 and one less show the step between two roots.
  const Case cases[] = {{-5, 0},
                        {0, 0},
                        {(int64_t{1} << 31) - 1, 46340},
                        {int64_t{1} << 31, 46340},
                        {int64_t{46341} * 46341, 46341},
                        {int64_t{46341} * 46341 - 1, 46340},
                        {int64_t{1} << 62, INT32_MIN},
                        {(int64_t{1} << 62) - 1, INT32_MAX},
                        {INT64_MAX, static_cast<int32_t>(3037000499u)}};
  for (const auto& c : cases) EXPECT_EQ(XIntMath::Sqrt_Long(c.x), c.root) << c.x;
  // The seed is fixed, so each run sees the same arguments. The shift by 1 to 32 bits clears the
  // sign and spreads the sizes.
  uint64_t s = 12345;
  for (int i = 0; i < 20000; ++i) {
    s = s * 6364136223846793005ull + 1442695040888963407ull;
    const int64_t x = static_cast<int64_t>(s >> (1 + (s & 31)));
    // Passing through uint32_t undoes the wrap for roots of 2^31 and above.
    const auto r = static_cast<int64_t>(static_cast<uint32_t>(XIntMath::Sqrt_Long(x)));
    // (r + 1)^2 can exceed INT64_MAX for the largest arguments, so the products are formed in 128
    // bits.
    ASSERT_TRUE(static_cast<unsigned __int128>(r) * r <= static_cast<unsigned __int128>(x) &&
                static_cast<unsigned __int128>(r + 1) * (r + 1) > static_cast<unsigned __int128>(x)) << x;
  }
}

TEST(XIntMath, SqrtOfAnXNumberIsExactToOneThirtySecond) {
  EXPECT_EQ(XIntMath::Sqrt(R(1024)).raw, 1024);
  // The root of 2.0 is 1.4142, or 45.25 thirty-seconds. It floors to 45, and 45 * 32 = 1440.
  EXPECT_EQ(XIntMath::Sqrt(R(2048)).raw, 1440);
  EXPECT_EQ(XIntMath::Sqrt(R(0)).raw, 0);
  engine::LogCapture log;
  EXPECT_EQ(XIntMath::Sqrt(R(-1536)).raw, 0);
  EXPECT_EQ(log.texts(engine::LogType::Error), std::vector<std::string>{" Argument of Sqrt shouldn't be negative. -1.500"});
}

TEST(XIntMath, TrigonometryReadsTheTables) {
  struct Case {
    const char* name;
    int32_t got, want;
  };
  // Angles are raw radians, with half pi 1608, pi 3217 and a full turn 6434. Sine is the cosine of
  // x - 1608, and for INT32_MIN that difference wraps to 2147482040. Arccosine is 1608 minus the
  // arcsine. Above 1 the arctangent uses 1608 - atan(1/x), so 2.0 reads entry 512.
  const Case cases[] = {
      {"cos 0", XIntMath::Cos(R(0)).raw, 1024},
      {"cos half pi", XIntMath::Cos(R(1608)).raw, 0},
      {"cos pi", XIntMath::Cos(R(3217)).raw, -1024},
      {"cos -1", XIntMath::Cos(R(-1)).raw, 1024},
      {"cos 1", XIntMath::Cos(R(1)).raw, 1024},
      {"cos two pi folds", XIntMath::Cos(R(6434 + 1608)).raw, 0},
      {"cos of int", XIntMath::Cos(3217), -1024},
      {"sin half pi", XIntMath::Sin(R(1608)).raw, 1024},
      {"sin 0", XIntMath::Sin(R(0)).raw, 0},
      {"sin -half pi", XIntMath::Sin(R(-1608)).raw, -1024},
      {"sin wraps below MinValue", XIntMath::Sin(INT32_MIN), XIntMath::fastCos(2147482040)},
      {"asin 1", XIntMath::Asin(R(1024)).raw, 1608},
      {"asin -1", XIntMath::Asin(R(-1024)).raw, -1608},
      {"asin 2 clamps", XIntMath::Asin(R(2048)).raw, 1608},
      {"asin 0", XIntMath::Asin(R(0)).raw, 0},
      {"asin MinValue clamps |MinValue| (still negative) to entry 0", XIntMath::Asin(XNumber::MinValue).raw, 0},
      {"asin MinValue + 1 is the limit", XIntMath::Asin(R(INT32_MIN + 1)).raw, -1608},
      {"acos MinValue", XIntMath::Acos(XNumber::MinValue).raw, 1608},
      {"acos 0", XIntMath::Acos(R(0)).raw, 1608},
      {"acos 1", XIntMath::Acos(R(1024)).raw, 0},
      {"atan 1", XIntMath::Atan(R(1024)).raw, 804},
      {"atan -1", XIntMath::Atan(R(-1024)).raw, -804},
      {"atan 2", XIntMath::Atan(R(2048)).raw, 1608 - XTriangleTable::atanTable[512]},
      {"atan MaxValue", XIntMath::Atan(XNumber::MaxValue).raw, 1608},
      {"atan MinValue is the limit", XIntMath::Atan(XNumber::MinValue).raw, -1608},
      {"atan MinValue + 1", XIntMath::Atan(R(INT32_MIN + 1)).raw, -1608},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.got, c.want);
  }
  // tempCos doesn't fold its argument as Cos does, so an angle outside the table throws.
  EXPECT_THROW(XIntMath::tempCos(3218), std::out_of_range);
  EXPECT_THROW(XIntMath::tempCos(-1), std::out_of_range);
}

TEST(XIntMath, TableCosineStaysNearTheTrueCosine) {
  // Flooring alone can cost nearly one raw unit, so a tolerance of 0.5 would be too tight. The
  // range spans a full turn and takes in the mirrored negative angles.
  for (int32_t raw = -3217; raw <= 3217; ++raw) EXPECT_NEAR(XIntMath::Cos(raw), 1024 * std::cos(raw / 1024.0), 1.5) << raw;
}

TEST(XIntMath, AngleConversions) {
  EXPECT_EQ(XIntMath::Rad2Deg(XIntMath::PI), XIntMath::HALF_CIRCLE);
  EXPECT_EQ(XIntMath::Deg2Rad(XIntMath::HALF_CIRCLE), XIntMath::PI);
  // One degree is 1024 * pi / 180 = 17.87 raw, cut to 17.
  EXPECT_EQ(XIntMath::Deg2Rad(R(1024)).raw, 17);
  EXPECT_EQ(R(1024).Deg2Rad().raw, 17);
  // A negative angle has a full turn added first: -pi reads as +pi.
  EXPECT_EQ(XIntMath::Rad2Deg(-XIntMath::PI).raw, (int64_t{6434 - 3217} * 60078979) >> 20);
  EXPECT_EQ(R(-3217).Rad2Deg().raw, XIntMath::Rad2Deg(R(6434 - 3217)).raw);
}

TEST(XIntMath, ClampsMinMaxAndAbs) {
  EXPECT_EQ(XIntMath::Clamp(R(5), R(10), R(0)).raw, 5);   // bounds reordered
  EXPECT_EQ(XIntMath::Clamp(R(-5), R(10), R(0)).raw, 0);
  // The lower bound is tested first: 5 is below 10, so 10 comes back and the upper bound 0 plays
  // no part.
  EXPECT_EQ(XIntMath::Clamp(5, 10, 0), 10);               // int bounds kept as given
  EXPECT_EQ(XIntMath::Clamp(int64_t{-5}, int64_t{10}, int64_t{0}), 10);
  EXPECT_EQ(XIntMath::Clamp01(R(2000)).raw, 1024);
  EXPECT_EQ(XIntMath::Min(R(1), R(2)).raw, 1);
  EXPECT_EQ(XIntMath::Max(int64_t{1}, int64_t{2}), 2);
  // The negation of the smallest value doesn't fit in 32 bits, so a result of Abs can still be
  // negative.
  EXPECT_EQ(XIntMath::Abs(XNumber::MinValue), XNumber::MinValue);
  EXPECT_EQ(XIntMath::Abs(INT32_MIN), INT32_MIN);
  EXPECT_EQ(XIntMath::Abs(R(-3)).raw, 3);
  EXPECT_EQ(XIntMath::FloorToInt(R(-1536)), -2);
  EXPECT_EQ(XIntMath::CeilToInt(R(-1536)), -1);
  // -1.5 goes up to -1 here, where std::round would give -2.
  EXPECT_EQ(XIntMath::RoundToInt(R(-1536)), -1);
}

TEST(XIntMath, LerpsAndInverseLerp) {
  EXPECT_EQ(XIntMath::Lerp(R(0), R(10240), R(512)).raw, 5120);
  EXPECT_EQ(XIntMath::Lerp(R(0), R(10240), R(4096)).raw, 10240);  // t clamped
  EXPECT_EQ(XIntMath::Lerp(R(1), R(2), R(512)).raw, ((1 * 512 + 512) >> 10) + ((2 * 512 + 512) >> 10));
  // Equal ends give 0 instead of a division by zero.
  EXPECT_EQ(XIntMath::InverseLerp(R(1024), R(1024), R(5)).raw, 0);
  EXPECT_EQ(XIntMath::InverseLerp(R(0), R(2048), R(1024)).raw, 512);
  EXPECT_EQ(XIntMath::InverseLerp(R(0), R(2048), R(4096)).raw, 1024);
  // The vector form truncates its 32-bit products.
  const XVector2 v = XIntMath::Lerp(XVector2(R(-1), R(3)), XVector2(R(1), R(5)), R(512));
  // For x, -512 >> 10 is -1 and 512 >> 10 is 0, so the sum is -1. Rounding each product as the
  // scalar form does would give 0 + 1 = 1.
  EXPECT_EQ(v, XVector2(R((-512 >> 10) + (512 >> 10)), R((3 * 512 >> 10) + (5 * 512 >> 10))));
}

TEST(XIntMath, PowerOfHugeExponentsFinishesAndMatchesTheFullLoop) {
  for (int32_t x : {1025, 1500, -3001, 123456789}) {
    const int32_t p = 3'000'000;
    XNumber r = XNumber::one;
    // Each product depends on nothing but the one before it, and there are finitely many raw
    // values, so the sequence must at last repeat. That lets Power skip whole cycles and still
    // match this loop.
    for (int32_t i = 0; i < p; ++i) r = R(x) * r;
    EXPECT_EQ(XIntMath::Power(R(x), p), r) << x;
    (void)XIntMath::Power(R(x), INT32_MIN);  // bounded by the cycle search, not by 2^31 steps
  }
}

TEST(XIntMath, PowerRepeatsRoundedProducts) {
  struct Case {
    int32_t x, power, want;
  };
  // Rounding happens at each step: raw 1 squared is (1 + 512) >> 10 = 0. Negative exponents invert
  // the finished product, 2.0 to the -1 being raw 512, and zero stays zero. INT32_MIN has no
  // positive counterpart in 32 bits but must still count as even, which makes -1.0 into 1.0.
  const Case cases[] = {
      {1536, 2, 2304},        {1536, 0, 1024},      {2048, -1, 512},     {2048, 10, 1048576},
      {0, -3, 0},             {1024, INT32_MAX, 1024}, {-1024, INT32_MAX, -1024}, {-1024, INT32_MIN, 1024},
      {512, 3, 128},          {1, 2, 0},            {-1024, 3, -1024},   {-1024, 4, 1024},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.x << "^" << c.power);
    EXPECT_EQ(XIntMath::Power(R(c.x), c.power).raw, c.want);
  }
  // The cycle shortcut must agree with running every step.
  for (int32_t x : {-1025, -1024, -3, 0, 1, 700, 1024, 1025, 1500, 3000, -77777, 123456789}) {
    // From -300 the steps of 37 reach -41 and then -4. From there p goes up by one to 40, then by
    // 37 again.
    for (int32_t p = -300; p <= 300; p += (p > -40 && p < 40) ? 1 : 37) {
      XNumber r = XNumber::one;
      for (int32_t i = 0; i < std::abs(p); ++i) r = R(x) * r;
      // Inverted once at the end; inverting x first would round differently at each step.
      if (p < 0) r = XNumber::one / r;
      EXPECT_EQ(XIntMath::Power(R(x), p), r) << x << "^" << p;
    }
  }
}

}  // namespace
}  // namespace harbor
