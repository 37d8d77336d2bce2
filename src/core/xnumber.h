#pragma once
// XNumber: 32-bit signed fixed point with 10 fraction bits (value = raw / 1024), the number the
// scripts' deterministic game logic computes with. Every operation works on the raw integer and
// wraps in 32-bit two's complement; only the explicit float conversions touch floating point.
// A plain value; any thread.

#include <array>
#include <compare>
#include <cstdint>
#include <string>
#include <string_view>

#include "core/fixed_point_detail.h"

namespace harbor {

struct XNumber {
  static constexpr int FRACTION_BITS = 10;
  static constexpr int INTEGER_BITS = 22;
  static constexpr int32_t FRACTION_MASK = 0x3FF;
  static constexpr int32_t INTEGER_MASK = -1024;  // 0xFFFFFC00
  static constexpr int32_t FRACTION_RANGE = 1024;

  int32_t raw = 0;

  constexpr XNumber() = default;
  // Whole part i and thousandths f; the sign is negative when exactly one of them is, so
  // (-1, -500) is +1.5: callers rely on this.
  constexpr XNumber(int32_t i, int32_t f) : raw(createRaw(i, f)) {}

  static constexpr XNumber create(int32_t i, int32_t f) { return XNumber(i, f); }
  static constexpr XNumber create_row(int32_t i) {
    XNumber n;
    n.raw = i;
    return n;
  }
  // The conversions the scripts' platform makes implicitly, kept explicit here so that mixed
  // int / float expressions cannot pick an overload silently.
  static constexpr XNumber FromInt(int32_t v) { return create_row(fixed_detail::shl32(v, FRACTION_BITS)); }
  static constexpr XNumber FromUInt(uint32_t v) { return create_row(static_cast<int32_t>(v << FRACTION_BITS)); }
  // f × 1024 truncated toward zero, saturating at the 32-bit limits; NaN gives 0.
  static constexpr XNumber FromFloat(float f) { return create_row(fixed_detail::saturateToInt32(static_cast<double>(f) * 1024.0)); }

  constexpr int32_t floor() const { return raw >> FRACTION_BITS; }
  constexpr int32_t ceiling() const { return fixed_detail::add32(raw, 1023) >> FRACTION_BITS; }
  constexpr int32_t round() const { return fixed_detail::add32(raw, 512) >> FRACTION_BITS; }

  // Truncation toward zero.
  explicit constexpr operator int32_t() const { return ((raw > 0) ? raw : fixed_detail::add32(raw, 1023)) >> FRACTION_BITS; }
  explicit operator double() const { return fixed_detail::rawToDouble(raw, FRACTION_BITS); }
  explicit operator float() const { return static_cast<float>(static_cast<double>(*this)); }
  float toFloat() const { return static_cast<float>(*this); }
  double toDouble() const { return static_cast<double>(*this); }

  friend constexpr XNumber operator-(XNumber a) { return create_row(fixed_detail::neg32(a.raw)); }
  friend constexpr XNumber operator+(XNumber a) { return a; }
  friend constexpr XNumber operator+(XNumber a, XNumber b) { return create_row(fixed_detail::add32(a.raw, b.raw)); }
  friend constexpr XNumber operator-(XNumber a, XNumber b) { return create_row(fixed_detail::sub32(a.raw, b.raw)); }
  friend constexpr XNumber operator*(XNumber a, XNumber b) { return create_row(roundedProduct(a.raw, b.raw)); }
  friend constexpr XNumber operator/(XNumber a, XNumber b) { return create_row(roundedQuotient(a.raw, b.raw)); }
  // Remainder with the dividend's sign; a zero divisor leaves the dividend, raw -1 gives 0.
  friend constexpr XNumber operator%(XNumber a, XNumber b) { return b.raw == 0 ? a : create_row(fixed_detail::rem32(a.raw, b.raw)); }
  XNumber& operator+=(XNumber b) { return *this = *this + b; }
  XNumber& operator-=(XNumber b) { return *this = *this - b; }
  XNumber& operator*=(XNumber b) { return *this = *this * b; }
  XNumber& operator/=(XNumber b) { return *this = *this / b; }

  friend constexpr bool operator==(XNumber a, XNumber b) = default;
  friend constexpr auto operator<=>(XNumber a, XNumber b) = default;

  constexpr int CompareTo(XNumber other) const { return raw < other.raw ? -1 : (raw > other.raw ? 1 : 0); }
  // `other` is a raw value, not a whole number.
  constexpr int CompareTo(int32_t other) const { return raw < other ? -1 : (raw > other ? 1 : 0); }
  constexpr bool Equals(XNumber other) const { return raw == other.raw; }
  constexpr int32_t GetHashCode() const { return raw; }

  static constexpr bool Approximately(XNumber lhs, XNumber rhs) { return Approximately(lhs, rhs, deviationRaw()); }
  // |lhs - rhs| <= dev on the 32-bit difference; the magnitude of the minimum difference is
  // taken as 2^31, so it is never "approximately" anything.
  static constexpr bool Approximately(XNumber lhs, XNumber rhs, XNumber dev) {
    return dev.raw >= 0 && fixed_detail::magnitude32(fixed_detail::sub32(lhs.raw, rhs.raw)) <= static_cast<uint32_t>(dev.raw);
  }

  XNumber Deg2Rad() const;
  XNumber Rad2Deg() const;

  // ret = from + (t · (to − from)) as a 32-bit truncated product.
  static constexpr void xlerp(XNumber from, XNumber to, XNumber t, XNumber& ret) {
    ret = from + create_row(truncatedProduct32(t.raw, fixed_detail::sub32(to.raw, from.raw)));
  }

  // The value as float with three decimals ("1.500"), independent of the locale.
  std::string ToString() const;
  std::string ToString(std::string_view format) const;

  static bool TryParse(std::string_view text, XNumber& result);
  // Throws std::invalid_argument "Number.Parse: Illegal format<text>" when TryParse fails.
  static XNumber Parse(std::string_view text);
  // A decimal fraction given in units of 10^-10 (0 <= dec < 10^10), truncated to 10 bits.
  static constexpr int32_t ParseFracPart(int64_t dec);

  // The rounding terms the whole fixed-point family shares (a, b raw values).
  // (a·b + 512) >> 10 in 64 bits, low 32 bits kept.
  static constexpr int32_t roundedProduct(int32_t a, int32_t b) {
    return fixed_detail::low32((static_cast<int64_t>(a) * b + 512) >> FRACTION_BITS);
  }
  // (a·b) >> 10 in 64 bits, low 32 bits kept.
  static constexpr int32_t truncatedProduct(int32_t a, int32_t b) {
    return fixed_detail::low32((static_cast<int64_t>(a) * b) >> FRACTION_BITS);
  }
  // a·b wrapped to 32 bits first, then >> 10.
  static constexpr int32_t truncatedProduct32(int32_t a, int32_t b) { return fixed_detail::mul32(a, b) >> FRACTION_BITS; }
  // 0 when either is 0; else ((a·2048) / b + sign(b)) >> 1. The bias follows the divisor's sign
  // (2.0 / -1.0 is raw -2049): callers rely on this.
  static constexpr int32_t roundedQuotient(int32_t a, int32_t b) {
    if (a == 0 || b == 0) return 0;
    const int64_t q = (static_cast<int64_t>(a) * 2048) / b;
    return fixed_detail::low32((q + (b > 0 ? 1 : -1)) >> 1);
  }

  static const XNumber MaxValue, MinValue, zero, one, minus_one, epsilon, two, three, four, five, six,
      seven, eight, nine, ten, half, deviation, NegativeInfinity, hundred;
  // 2^-(k+1) in units of 10^-10.
  static constexpr std::array<int64_t, 10> transTable = {5000000000, 2500000000, 1250000000, 625000000, 312500000,
                                                         156250000,  78125000,   39062500,   19531250,  9765625};

 private:
  static constexpr int32_t createRaw(int32_t i, int32_t f) {
    const uint32_t whole = fixed_detail::magnitude32(i) * 1024u;
    const int32_t thousandths = static_cast<int32_t>(fixed_detail::magnitude32(f) * 1024u) / 1000;
    const int32_t sum = static_cast<int32_t>(whole + static_cast<uint32_t>(thousandths));
    return ((i < 0) != (f < 0)) ? fixed_detail::neg32(sum) : sum;
  }
  static constexpr XNumber deviationRaw() { return create_row(1); }
};

inline constexpr XNumber XNumber::MaxValue = create_row(0x7FFFFFFF);
inline constexpr XNumber XNumber::MinValue = create_row(INT32_MIN);
inline constexpr XNumber XNumber::zero = create_row(0);
inline constexpr XNumber XNumber::one = create_row(1024);
inline constexpr XNumber XNumber::minus_one = create_row(-1024);
inline constexpr XNumber XNumber::epsilon = create_row(1);
inline constexpr XNumber XNumber::two = create_row(2048);
inline constexpr XNumber XNumber::three = create_row(3072);
inline constexpr XNumber XNumber::four = create_row(4096);
inline constexpr XNumber XNumber::five = create_row(5120);
inline constexpr XNumber XNumber::six = create_row(6144);
inline constexpr XNumber XNumber::seven = create_row(7168);
inline constexpr XNumber XNumber::eight = create_row(8192);
inline constexpr XNumber XNumber::nine = create_row(9216);
inline constexpr XNumber XNumber::ten = create_row(10240);
inline constexpr XNumber XNumber::half = create_row(512);
inline constexpr XNumber XNumber::deviation = create_row(1);
// Equal to zero, not to MinValue: callers rely on this.
inline constexpr XNumber XNumber::NegativeInfinity = create_row(0);
inline constexpr XNumber XNumber::hundred = create_row(102400);

constexpr int32_t XNumber::ParseFracPart(int64_t dec) {
  int32_t r = 0;
  for (int k = 0; k < 10; ++k) {
    if (dec / transTable[static_cast<size_t>(k)] > 0) r |= 1 << (9 - k);
    dec %= transTable[static_cast<size_t>(k)];
  }
  return r;
}

}  // namespace harbor
