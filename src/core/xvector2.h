#pragma once
// XVector2: two XNumber components for the scripts' deterministic 2D logic. Its products are
// 32-bit truncated products (a·b wrapped to 32 bits, then >> 10): callers keep raw products
// below 2^31 and rely on the truncation. A plain value; any thread.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/xnumber.h"

namespace harbor {

struct XVector3;

struct XVector2 {
  static constexpr int FRACTION_BITS = 10;
  static constexpr int32_t FRACTION_RANGE = 1024;

  XNumber x, y;

  constexpr XVector2() = default;
  constexpr explicit XVector2(XNumber v) : x(v), y(v) {}
  constexpr XVector2(XNumber x_, XNumber y_) : x(x_), y(y_) {}
  // Each float × 1024 truncated toward zero, saturating.
  static constexpr XVector2 FromFloats(float fx, float fy) { return XVector2(XNumber::FromFloat(fx), XNumber::FromFloat(fy)); }
  std::array<float, 2> toFloats() const { return {x.toFloat(), y.toFloat()}; }

  constexpr XVector2 yx() const { return XVector2(y, x); }
  XVector3 x0z() const;
  XVector3 xy0() const;

  // (x² + y²) >> 10 in 64 bits, low 32 bits kept.
  XNumber sqrMagnitude() const;
  // floor(√(x² + y²)) on the raws.
  XNumber magnitude() const;
  // A zero vector is returned unchanged.
  XVector2 normalized() const;

  friend constexpr XVector2 operator+(XVector2 a, XVector2 b) { return XVector2(a.x + b.x, a.y + b.y); }
  friend constexpr XVector2 operator-(XVector2 a, XVector2 b) { return XVector2(a.x - b.x, a.y - b.y); }
  friend constexpr XVector2 operator-(XVector2 a) { return XVector2(-a.x, -a.y); }
  friend constexpr XVector2 operator*(XVector2 a, XVector2 b) { return XVector2(mul(a.x, b.x), mul(a.y, b.y)); }
  friend constexpr XVector2 operator*(XVector2 a, XNumber d) { return XVector2(mul(a.x, d), mul(a.y, d)); }
  friend constexpr XVector2 operator*(XNumber d, XVector2 a) { return XVector2(mul(d, a.x), mul(d, a.y)); }
  // Division by zero logs "除0了" and gives zero.
  friend XVector2 operator/(XVector2 a, XNumber d);
  friend constexpr bool operator==(XVector2 a, XVector2 b) = default;

  constexpr bool Equals(XVector2 other) const { return *this == other; }
  constexpr int32_t GetHashCode() const { return x.raw ^ y.raw; }

  static XNumber Dot(XVector2 a, XVector2 b);
  static XNumber Distance(XVector2 a, XVector2 b);
  static XNumber DistanceSquare(XVector2 a, XVector2 b);
  static XVector2 Project(XVector2 vector, XVector2 onNormal);
  // Degrees in [0, 180].
  static XNumber Angle(XVector2 from, XVector2 to);
  // Degrees, negative when `to` lies clockwise of `from`.
  static XNumber Angle180(XVector2 from, XVector2 to);
  static XNumber AngleAbs(XVector2 from, XVector2 to);
  // Degrees in [0, 360).
  static XNumber Angle360(XVector2 from, XVector2 to);
  // Radians.
  static XNumber AngleRad(XVector2 lhs, XVector2 rhs);

  // Rotation by degrees; RotateSelf changes this vector and returns it.
  XVector2 RotateSelf(XNumber angle);
  XVector2 Rotate(XNumber angle) const;
  constexpr XVector2 MirrorY() const { return XVector2(-x, y); }
  constexpr XVector2 cross() const { return XVector2(y, -x); }

  // "(x, y)" with each component's text.
  std::string ToString() const;
  std::string ToString(std::string_view format) const;
  // "(1.5, 2)", "1.5,2" or "1.5 2"; throws std::invalid_argument on anything else.
  static XVector2 Parse(std::string_view text);

  static const XVector2 zero, one, up, down, left, right;

 private:
  static constexpr XNumber mul(XNumber a, XNumber b) { return XNumber::create_row(XNumber::truncatedProduct32(a.raw, b.raw)); }
};

inline constexpr XVector2 XVector2::zero = XVector2(XNumber::zero, XNumber::zero);
inline constexpr XVector2 XVector2::one = XVector2(XNumber::one, XNumber::one);
inline constexpr XVector2 XVector2::up = XVector2(XNumber::zero, XNumber::one);
inline constexpr XVector2 XVector2::down = XVector2(XNumber::zero, XNumber::minus_one);
inline constexpr XVector2 XVector2::left = XVector2(XNumber::minus_one, XNumber::zero);
inline constexpr XVector2 XVector2::right = XVector2(XNumber::one, XNumber::zero);

namespace fixed_detail {
// Splits a vector text into its n component texts: one pair of surrounding parentheses is
// dropped, then the text is split at ',' or, failing n parts, at ' '. Empty when neither works.
std::vector<std::string_view> splitVectorText(std::string_view text, size_t n);
}  // namespace fixed_detail

}  // namespace harbor
