#pragma once
// LNumber: 64-bit signed fixed point with 14 fraction bits (value = raw / 16384) for the scripts'
// quantities that need more range than XNumber. +, - and the conversions wrap; * and / keep an
// exact 128-bit intermediate where the 64-bit road could overflow, and saturate at the 64-bit
// limits with an error line. A plain value; any thread (the error line is thread-safe).

#include <compare>
#include <cstdint>
#include <string>
#include <string_view>

#include "core/fixed_point_detail.h"

namespace harbor {

struct LNumber {
  static constexpr int FRACTION_BITS = 14;
  static constexpr int INTEGER_BITS = 50;
  static constexpr int64_t FRACTION_MASK = 0x3FFF;
  static constexpr int32_t INTEGER_MASK = -16384;  // 0xFFFFC000
  static constexpr int64_t FRACTION_RANGE = 16384;
  static constexpr int64_t Max = 0x1FFFFFFFFFFFF;
  static constexpr int64_t FMax = 9999;
  static constexpr int64_t Muti_FACTOR = 16384;

  int64_t raw = 0;

  // Whole part i and ten-thousandths f; negative when exactly one of them is.
  static constexpr LNumber Create(int64_t i, int64_t f) {
    using namespace fixed_detail;
    const int64_t frac = mul64(static_cast<int64_t>(magnitude64(f)), 16384) / 10000;
    const int64_t sum = add64(frac, mul64(static_cast<int64_t>(magnitude64(i)), 16384));
    return Create_Row(((i < 0) != (f < 0)) ? neg64(sum) : sum);
  }
  static constexpr LNumber Create_Row(int64_t i) {
    LNumber n;
    n.raw = i;
    return n;
  }
  // value × 16384, wrapping for large longs.
  static constexpr LNumber FromInt(int32_t v) { return Create_Row(static_cast<int64_t>(v) * 16384); }
  static constexpr LNumber FromLong(int64_t v) { return Create_Row(fixed_detail::mul64(v, 16384)); }

  constexpr int64_t Floor() const { return raw >> FRACTION_BITS; }
  constexpr int64_t Ceiling() const { return fixed_detail::add64(raw, 16383) >> FRACTION_BITS; }

  // Truncation toward zero.
  explicit constexpr operator int64_t() const { return ((raw > 0) ? raw : fixed_detail::add64(raw, 16383)) >> FRACTION_BITS; }
  explicit operator double() const { return fixed_detail::rawToDouble(raw, FRACTION_BITS); }
  explicit operator float() const { return static_cast<float>(static_cast<double>(*this)); }
  double toDouble() const { return static_cast<double>(*this); }

  friend constexpr LNumber operator-(LNumber a) { return Create_Row(fixed_detail::neg64(a.raw)); }
  friend constexpr LNumber operator+(LNumber a) { return a; }
  friend constexpr LNumber operator+(LNumber a, LNumber b) { return Create_Row(fixed_detail::add64(a.raw, b.raw)); }
  friend constexpr LNumber operator-(LNumber a, LNumber b) { return Create_Row(fixed_detail::sub64(a.raw, b.raw)); }
  friend LNumber operator*(LNumber a, LNumber b) { return Create_Row(multiply(a.raw, b.raw)); }
  friend LNumber operator/(LNumber a, LNumber b) { return Create_Row(divide(a.raw, b.raw)); }
  // Remainder with the dividend's sign; a zero divisor leaves the dividend, raw -1 gives 0.
  friend constexpr LNumber operator%(LNumber a, LNumber b) { return b.raw == 0 ? a : Create_Row(fixed_detail::rem64(a.raw, b.raw)); }

  friend constexpr bool operator==(LNumber a, LNumber b) = default;
  friend constexpr auto operator<=>(LNumber a, LNumber b) = default;

  constexpr int CompareTo(LNumber other) const { return CompareTo(other.raw); }
  // `other` is a raw value.
  constexpr int CompareTo(int64_t other) const { return raw < other ? -1 : (raw > other ? 1 : 0); }
  constexpr bool Equals(LNumber other) const { return raw == other.raw; }
  constexpr int32_t GetHashCode() const {
    return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(raw)) ^ static_cast<uint32_t>(static_cast<uint64_t>(raw) >> 32));
  }

  // The double value with four decimals ("1.5000"), independent of the locale.
  std::string ToString() const;
  std::string ToString(std::string_view format) const;

  // The raw product and quotient. The 64-bit road serves every product that fits 64 bits and
  // dividends below 2^48; everything else goes through __int128, whose shift and division round
  // exactly as the 64-bit road does.
  static int64_t multiply(int64_t a, int64_t b) {
    // Operands of 32-bit magnitude always fit; larger ones stay on 64 bits while the rounded
    // product does (same result as the wide road, which then could not saturate).
    int64_t product, rounded;
    if (!__builtin_mul_overflow(a, b, &product) && !__builtin_add_overflow(product, 8192, &rounded)) return rounded >> FRACTION_BITS;
    return multiplyWide(a, b);
  }
  static int64_t divide(int64_t a, int64_t b) {
    if (a == 0 || b == 0) return 0;
    const int64_t s = b < 0 ? -1 : 1;
    if (fixed_detail::magnitude64(a) < (uint64_t{1} << 48)) return (fixed_detail::div64(a * 32768, b) + s) >> 1;
    return divideWide(a, b);
  }
  static int64_t multiplyWide(int64_t a, int64_t b);
  static int64_t divideWide(int64_t a, int64_t b);

  static const LNumber MaxValue, MinValue, zero, one, minus_one, epsilon, Zero;
};

inline constexpr LNumber LNumber::MaxValue = Create_Row(0x1FFFFFFFFFFFF);
inline constexpr LNumber LNumber::MinValue = Create_Row(-0x1FFFFFFFFFFFF);
inline constexpr LNumber LNumber::zero = Create_Row(0);
inline constexpr LNumber LNumber::one = Create_Row(16384);
inline constexpr LNumber LNumber::minus_one = Create_Row(-16384);
inline constexpr LNumber LNumber::epsilon = Create_Row(1);
inline constexpr LNumber LNumber::Zero = Create_Row(0);

}  // namespace harbor
