#pragma once
// XIntMath: integer-only maths over XNumber (clamps, interpolation, table trigonometry, square
// roots, powers), bit-identical on every device. Angles are XNumber radians (PI is raw 3217);
// the circle constants are degrees. Pure functions; any thread.

#include <array>
#include <cstdint>
#include <stdexcept>

#include "core/xnumber.h"
#include "core/xtriangle_table.h"

namespace harbor {

struct XVector2;

struct XIntMath {
  static constexpr int DOUBLE_FACTOR = 20;
  static constexpr int Muti_DOUBLE_FACTOR = 1048576;
  static constexpr int FACTOR = 10;
  static constexpr int Muti_FACTOR = 1024;
  static constexpr int SQR_FACTOR = 1048576;

  static constexpr XNumber PI = XNumber::create_row(3217);
  static constexpr XNumber TWO_PI = XNumber::create_row(6434);
  static constexpr XNumber ROOT_PI = XNumber::create_row(1815);
  static constexpr XNumber HALF_PI = XNumber::create_row(1608);
  static constexpr XNumber QTR_CIRCLE = XNumber::create_row(92160);
  static constexpr XNumber HALF_CIRCLE = XNumber::create_row(184320);
  static constexpr XNumber CIRCLE = XNumber::create_row(368640);
  static constexpr XNumber MIN_LENGTH = XNumber::create_row(-22528);
  static constexpr XNumber MAX_LENGTH = XNumber::create_row(22528);
  static constexpr XNumber MIN_ANGLE = XNumber::create_row(-823552);
  static constexpr XNumber MAX_ANGLE = XNumber::create_row(823552);

  // floor(16·√i), i = 0..255: the first guesses of Sqrt_Int.
  static constexpr std::array<int32_t, 256> sqrtTable = [] {
    std::array<int32_t, 256> t{};
    for (int32_t i = 0; i < 256; ++i) {
      int32_t r = 0;
      while ((r + 1) * (r + 1) <= 256 * i) ++r;
      t[static_cast<size_t>(i)] = r;
    }
    return t;
  }();

  static constexpr XNumber Deg2Rad(XNumber degrees) {
    return XNumber::create_row(fixed_detail::low32((static_cast<int64_t>(degrees.raw) * 73205) >> 22));
  }
  // A negative angle has TWO_PI added once before scaling: callers rely on the result.
  static constexpr XNumber Rad2Deg(XNumber radians) {
    int32_t r = radians.raw;
    if (r < 0) r = fixed_detail::add32(r, TWO_PI.raw);
    return XNumber::create_row(fixed_detail::low32((static_cast<int64_t>(r) * 60078979) >> 20));
  }

  static constexpr XNumber Min(XNumber x, XNumber y) { return y < x ? y : x; }
  static constexpr XNumber Max(XNumber x, XNumber y) { return x < y ? y : x; }
  static constexpr int32_t Min(int32_t x, int32_t y) { return y < x ? y : x; }
  static constexpr int32_t Max(int32_t x, int32_t y) { return x < y ? y : x; }
  static constexpr int64_t Min(int64_t x, int64_t y) { return y < x ? y : x; }
  static constexpr int64_t Max(int64_t x, int64_t y) { return x < y ? y : x; }

  // Integer clamps keep the bounds as given; the XNumber clamp reorders them first.
  static constexpr int32_t Clamp(int32_t x, int32_t min, int32_t max) { return x < min ? min : (x > max ? max : x); }
  static constexpr int64_t Clamp(int64_t x, int64_t min, int64_t max) { return x < min ? min : (x > max ? max : x); }
  static constexpr XNumber Clamp(XNumber x, XNumber min, XNumber max) {
    if (min > max) {
      const XNumber t = min;
      min = max;
      max = t;
    }
    return x < min ? min : (x > max ? max : x);
  }
  static constexpr XNumber Clamp01(XNumber x) { return Clamp(x, XNumber::zero, XNumber::one); }

  static constexpr XNumber Lerp(XNumber from, XNumber to, XNumber t) {
    t = Clamp01(t);
    return from * (XNumber::one - t) + to * t;
  }
  // Per component: 32-bit truncated products of (one − t) and t.
  static XVector2 Lerp(XVector2 from, XVector2 to, XNumber t);
  static constexpr XNumber InverseLerp(XNumber a, XNumber b, XNumber value) {
    if (a == b) return XNumber::zero;
    return Clamp01((value - a) / (b - a));
  }

  // MinValue stays MinValue.
  static constexpr XNumber Abs(XNumber x) { return XNumber::create_row(Abs(x.raw)); }
  static constexpr int32_t Abs(int32_t x) { return x < 0 ? fixed_detail::neg32(x) : x; }

  // Cosine of a raw angle in [0, PI] from the quarter-wave table; any other angle has no entry
  // and raises std::out_of_range.
  static int32_t tempCos(int32_t angle) {
    if (angle < 0 || angle > PI.raw) throw std::out_of_range("Index was outside the bounds of the array.");
    if (angle == HALF_PI.raw) return 0;
    if (angle < HALF_PI.raw) return XTriangleTable::cosTable[static_cast<size_t>(angle)];
    return -XTriangleTable::cosTable[static_cast<size_t>(PI.raw - angle)];
  }
  static int32_t fastCos(int32_t raw) {
    const int32_t r = Abs(raw % TWO_PI.raw);  // 0 <= r < 6434
    return tempCos(r < PI.raw ? r : TWO_PI.raw - r);
  }
  static int32_t Cos(int32_t raw) { return fastCos(raw); }
  static XNumber fastCos(XNumber x) { return XNumber::create_row(fastCos(x.raw)); }
  static XNumber Cos(XNumber x) { return fastCos(x); }
  static int32_t Sin(int32_t raw) { return fastCos(fixed_detail::sub32(raw, HALF_PI.raw)); }
  static XNumber fastSin(XNumber x) { return XNumber::create_row(Sin(x.raw)); }
  static XNumber Sin(XNumber x) { return fastSin(x); }

  // |x| clamped to [0, 1024] indexes the table. |MinValue| stays MinValue and so clamps to
  // entry 0: Asin (MinValue) is 0, not the limit; callers rely on the table rule.
  static int32_t fastAsin(int32_t raw) {
    const int32_t v = XTriangleTable::asinTable[static_cast<size_t>(Clamp(Abs(raw), 0, 1024))];
    return raw <= 0 ? -v : v;
  }
  static int32_t Asin(int32_t raw) { return fastAsin(raw); }
  static XNumber fastAsin(XNumber x) { return XNumber::create_row(fastAsin(x.raw)); }
  static XNumber Asin(XNumber x) { return fastAsin(x); }
  static XNumber Acos(XNumber x) { return HALF_PI - fastAsin(x); }
  // Beyond ±1 the table is read at 1/x. MinValue, whose magnitude has no 32-bit form, gives the
  // limit -HALF_PI like every large negative value.
  static XNumber Atan(XNumber x) {
    const uint32_t m = fixed_detail::magnitude32(x.raw);
    int32_t v;
    if (m > 1024u) {
      const int32_t inverse = m > 0x7FFFFFFFu ? 0 : XNumber::roundedQuotient(1024, static_cast<int32_t>(m));
      v = HALF_PI.raw - XTriangleTable::atanTable[static_cast<size_t>(inverse)];
    } else {
      v = XTriangleTable::atanTable[m];
    }
    return XNumber::create_row(x.raw < 0 ? -v : v);
  }

  // floor(√n) for n >= 0, 0 for n < 0.
  static constexpr int32_t Sqrt_Int(int32_t n);
  // floor(√x) for x >= 0 (0 for x < 0) as a 32-bit value: roots of 2^31 and above wrap negative.
  static constexpr int32_t Sqrt_Long(int64_t x);
  // Exact to 1/32; a negative argument logs an error line and gives zero.
  static XNumber Sqrt(XNumber n);

  static constexpr bool Approximately(XNumber a, XNumber b) { return XNumber::Approximately(a, b); }
  static constexpr int32_t FloorToInt(XNumber a) { return a.floor(); }
  static constexpr int32_t CeilToInt(XNumber a) { return a.ceiling(); }
  static constexpr int32_t RoundToInt(XNumber a) { return a.round(); }

  // x to an integer power by repeated rounded products; a negative power divides one by it.
  static XNumber Power(XNumber x, int32_t power);
};

constexpr int32_t XIntMath::Sqrt_Int(int32_t n) {
  if (n < 0) return 0;
  if (n < 256) return sqrtTable[static_cast<size_t>(n)] >> 4;
  if (n <= 0xFFFF) {
    int32_t a;
    if (n > 0x3FFF) a = sqrtTable[static_cast<size_t>(n / 256)];
    else if (n > 4095) a = sqrtTable[static_cast<size_t>(n / 64)] >> 1;
    else if (n > 1023) a = sqrtTable[static_cast<size_t>(n / 16)] >> 2;
    else a = sqrtTable[static_cast<size_t>(n / 4)] >> 3;
    return n >= (a + 1) * (a + 1) ? a + 1 : a;
  }
  int b, c;
  if (n > 0x3FFFFFFF) b = 24, c = 8;
  else if (n > 0xFFFFFFF) b = 22, c = 7;
  else if (n > 0x3FFFFFF) b = 20, c = 6;
  else if (n > 0xFFFFFF) b = 18, c = 5;
  else if (n > 0x3FFFFF) b = 16, c = 4;
  else if (n > 0xFFFFF) b = 14, c = 3;
  else if (n > 0x3FFFF) b = 12, c = 2;
  else b = 10, c = 1;
  const int32_t d = sqrtTable[static_cast<size_t>(n >> b)] << c;
  int32_t a = ((d | 1) + n / d) >> 1;
  if (n > 0xFFFFFF) a = (a + n / a + 1) >> 1;
  // a² in 64 bits: near 2^31 the square of a guess one too high does not fit 32 bits.
  return n < static_cast<int64_t>(a) * a ? a - 1 : a;
}

constexpr int32_t XIntMath::Sqrt_Long(int64_t x) {
  if (x < 0) return 0;
  if (x < (int64_t{1} << 31)) return Sqrt_Int(static_cast<int32_t>(x));
  uint64_t rest = static_cast<uint64_t>(x);
  uint64_t result = 0;
  uint64_t bit = uint64_t{1} << 31;
  for (int position = 31; position >= 0; --position, bit >>= 1) {
    const uint64_t trial = (bit + 2 * result) << position;
    if (rest >= trial) {
      result += bit;
      rest -= trial;
    }
  }
  return static_cast<int32_t>(static_cast<uint32_t>(result));
}

}  // namespace harbor
