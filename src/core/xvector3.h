#pragma once
// XVector3: three XNumber components for the scripts' deterministic 3D logic. Unlike XVector2,
// scaling by a number is a rounded product (+512 before the shift). A plain value; any thread.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "core/xnumber.h"
#include "core/xvector2.h"

namespace harbor {

struct XVector3 {
  static constexpr int FRACTION_BITS = 10;
  static constexpr int32_t FRACTION_RANGE = 1024;

  XNumber x, y, z;

  constexpr XVector3() = default;
  constexpr XVector3(XNumber x_, XNumber y_, XNumber z_) : x(x_), y(y_), z(z_) {}
  // A 2-vector (x, y) gives (x, y, 0).
  constexpr explicit XVector3(XVector2 v) : x(v.x), y(v.y), z() {}
  // Each float × 1024 truncated toward zero, saturating.
  static constexpr XVector3 FromFloats(float fx, float fy, float fz) {
    return XVector3(XNumber::FromFloat(fx), XNumber::FromFloat(fy), XNumber::FromFloat(fz));
  }
  // The engine's 2-vector (x, y) gives (x, y, 0).
  static constexpr XVector3 FromFloats(float fx, float fy) { return FromFloats(fx, fy, 0.0f); }
  std::array<float, 3> toFloats() const { return {x.toFloat(), y.toFloat(), z.toFloat()}; }

  XNumber sqrMagnitude() const;
  XNumber magnitude() const;
  // A zero vector is returned unchanged.
  XVector3 normalized() const;
  constexpr XVector3 XZMirror() const { return XVector3(-x, y, -z); }
  constexpr XVector2 xz() const { return XVector2(x, z); }
  constexpr XVector2 xy() const { return XVector2(x, y); }
  constexpr XVector2 zy() const { return XVector2(z, y); }

  friend constexpr XVector3 operator+(XVector3 a, XVector3 b) { return XVector3(a.x + b.x, a.y + b.y, a.z + b.z); }
  friend constexpr XVector3 operator-(XVector3 a, XVector3 b) { return XVector3(a.x - b.x, a.y - b.y, a.z - b.z); }
  friend constexpr XVector3 operator-(XVector3 a) { return XVector3(-a.x, -a.y, -a.z); }
  friend constexpr XVector3 operator*(XVector3 a, XNumber d) { return XVector3(a.x * d, a.y * d, a.z * d); }
  friend constexpr XVector3 operator*(XNumber d, XVector3 a) { return XVector3(d * a.x, d * a.y, d * a.z); }
  // Division by zero logs "除0了" and gives zero.
  friend XVector3 operator/(XVector3 a, XNumber d);
  friend constexpr bool operator==(XVector3 a, XVector3 b) = default;

  constexpr bool Equals(XVector3 other) const { return *this == other; }
  constexpr int32_t GetHashCode() const { return x.raw ^ y.raw ^ z.raw; }

  static XNumber Dot(XVector3 a, XVector3 b);
  static XVector3 Cross(XVector3 l, XVector3 r);
  // Degrees in [0, 180].
  static XNumber Angle(XVector3 lhs, XVector3 rhs);
  static XNumber Distance(XVector3 a, XVector3 b);
  static XVector3 Project(XVector3 vector, XVector3 onNormal);
  static XVector3 ProjectOnPlane(XVector3 vector, XVector3 planeNormal);
  // t limited to [0, one]; from + 32-bit truncated product(t, to − from) per component.
  static XVector3 Lerp(XVector3 from, XVector3 to, XNumber t);
  // As Lerp with t not limited.
  static void xlerp(XVector3 from, XVector3 to, XNumber t, XVector3& ret);

  std::string ToString() const;
  std::string ToString(std::string_view format) const;
  static XVector3 Parse(std::string_view text);

  static const XVector3 zero, one, up, down, left, right, forward, back, gravity;
};

inline constexpr XVector3 XVector3::zero = XVector3(XNumber::zero, XNumber::zero, XNumber::zero);
inline constexpr XVector3 XVector3::one = XVector3(XNumber::one, XNumber::one, XNumber::one);
inline constexpr XVector3 XVector3::up = XVector3(XNumber::zero, XNumber::one, XNumber::zero);
inline constexpr XVector3 XVector3::down = XVector3(XNumber::zero, XNumber::minus_one, XNumber::zero);
inline constexpr XVector3 XVector3::left = XVector3(XNumber::minus_one, XNumber::zero, XNumber::zero);
inline constexpr XVector3 XVector3::right = XVector3(XNumber::one, XNumber::zero, XNumber::zero);
inline constexpr XVector3 XVector3::forward = XVector3(XNumber::zero, XNumber::zero, XNumber::one);
inline constexpr XVector3 XVector3::back = XVector3(XNumber::zero, XNumber::zero, XNumber::minus_one);
// -9.8 truncated to 1/1024.
inline constexpr XVector3 XVector3::gravity = XVector3(XNumber::zero, XNumber::create_row(-10035), XNumber::zero);

}  // namespace harbor
