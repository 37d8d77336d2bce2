#pragma once
// XFraction: a numerator / denominator pair of 32-bit integers, never reduced; all arithmetic
// wraps in 32 bits. A plain value; any thread.

#include <cstdint>

#include "core/fixed_point_detail.h"

namespace harbor {

struct XFraction {
  int32_t Numerator = 0;
  int32_t Denominator = 0;

  constexpr XFraction() = default;
  constexpr XFraction(int32_t num, int32_t den) : Numerator(num), Denominator(den) {}

  static constexpr XFraction FromInt(int32_t number) { return XFraction(number, 1); }
  // (number × 1000 truncated toward zero, 1000), the product in single precision.
  static constexpr XFraction FromFloat(float number) {
    return XFraction(fixed_detail::saturateToInt32(static_cast<double>(number * 1000.0f)), 1000);
  }

  // Truncating; a denominator of 0 gives 0 and of -1 the negated numerator.
  explicit constexpr operator int32_t() const {
    if (Denominator == 0) return 0;
    if (Denominator == -1) return fixed_detail::neg32(Numerator);
    return Numerator / Denominator;
  }
  explicit constexpr operator float() const { return static_cast<float>(Numerator) / static_cast<float>(Denominator); }

  friend constexpr XFraction operator+(XFraction l, XFraction r) {
    using namespace fixed_detail;
    return XFraction(add32(mul32(l.Numerator, r.Denominator), mul32(r.Numerator, l.Denominator)), mul32(l.Denominator, r.Denominator));
  }
  friend constexpr XFraction operator-(XFraction l, XFraction r) {
    using namespace fixed_detail;
    return XFraction(sub32(mul32(l.Numerator, r.Denominator), mul32(l.Denominator, r.Numerator)), mul32(l.Denominator, r.Denominator));
  }
  friend constexpr XFraction operator*(XFraction l, XFraction r) {
    using namespace fixed_detail;
    return XFraction(mul32(l.Numerator, r.Numerator), mul32(l.Denominator, r.Denominator));
  }
  friend constexpr XFraction operator/(XFraction l, XFraction r) {
    using namespace fixed_detail;
    return XFraction(mul32(l.Numerator, r.Denominator), mul32(l.Denominator, r.Numerator));
  }

  // Euclid's algorithm on the magnitudes; getGCD(0, 0) is 0. No operator reduces by it.
  static constexpr uint32_t getGCD(int32_t num1, int32_t num2) {
    uint32_t a = fixed_detail::magnitude32(num1), b = fixed_detail::magnitude32(num2);
    while (b != 0) {
      const uint32_t t = a % b;
      a = b;
      b = t;
    }
    return a;
  }
};

}  // namespace harbor
