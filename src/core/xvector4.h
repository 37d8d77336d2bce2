#pragma once
// XVector4: four XNumber components. Its products are rounded and its dot product sums four
// separately rounded products; == holds within 22 raw per component (the dot product of the
// difference is 0): callers rely on this tolerance. A plain value; any thread.

#include <cstdint>
#include <string>
#include <string_view>

#include "core/xnumber.h"
#include "core/xvector2.h"
#include "core/xvector3.h"

namespace harbor {

struct XVector4 {
  XNumber x, y, z, w;

  constexpr XVector4() = default;
  constexpr XVector4(XNumber x_, XNumber y_, XNumber z_, XNumber w_) : x(x_), y(y_), z(z_), w(w_) {}
  constexpr XVector4(XNumber x_, XNumber y_, XNumber z_) : x(x_), y(y_), z(z_), w() {}
  constexpr XVector4(XNumber x_, XNumber y_) : x(x_), y(y_), z(), w() {}
  constexpr explicit XVector4(XVector3 v) : x(v.x), y(v.y), z(v.z), w() {}
  constexpr explicit XVector4(XVector2 v) : x(v.x), y(v.y), z(), w() {}
  constexpr explicit operator XVector3() const { return XVector3(x, y, z); }
  constexpr explicit operator XVector2() const { return XVector2(x, y); }

  // 0 to 3 select x, y, z, w; anything else throws std::out_of_range "Invalid XVector4 index!".
  XNumber operator[](int index) const;
  XNumber& operator[](int index);

  constexpr XVector2 xy() const { return XVector2(x, y); }
  constexpr XVector2 zw() const { return XVector2(z, w); }
  void Set(XNumber x_, XNumber y_, XNumber z_, XNumber w_) { x = x_, y = y_, z = z_, w = w_; }

  friend constexpr XVector4 operator+(XVector4 a, XVector4 b) { return XVector4(a.x + b.x, a.y + b.y, a.z + b.z, a.w + b.w); }
  friend constexpr XVector4 operator-(XVector4 a, XVector4 b) { return XVector4(a.x - b.x, a.y - b.y, a.z - b.z, a.w - b.w); }
  friend constexpr XVector4 operator-(XVector4 a) { return XVector4(-a.x, -a.y, -a.z, -a.w); }
  friend constexpr XVector4 operator*(XVector4 a, XNumber d) { return XVector4(a.x * d, a.y * d, a.z * d, a.w * d); }
  friend constexpr XVector4 operator*(XNumber d, XVector4 a) { return XVector4(d * a.x, d * a.y, d * a.z, d * a.w); }
  // A zero divisor gives zero components, without a report.
  friend constexpr XVector4 operator/(XVector4 a, XNumber d) { return XVector4(a.x / d, a.y / d, a.z / d, a.w / d); }
  friend constexpr bool operator==(XVector4 a, XVector4 b) { return Dot(a - b, a - b).raw == 0; }
  friend constexpr bool operator!=(XVector4 a, XVector4 b) { return !(a == b); }

  static constexpr XVector4 Scale(XVector4 a, XVector4 b) { return XVector4(a.x * b.x, a.y * b.y, a.z * b.z, a.w * b.w); }
  void Scale(XVector4 scale) { *this = Scale(*this, scale); }
  static constexpr XNumber Dot(XVector4 a, XVector4 b) { return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w; }
  // √Dot(a, a), exact to 1/32.
  static XNumber Magnitude(XVector4 a);
  XNumber magnitude() const { return Magnitude(*this); }
  static constexpr XNumber SqrMagnitude(XVector4 a) { return Dot(a, a); }
  constexpr XNumber SqrMagnitude() const { return Dot(*this, *this); }
  constexpr XNumber sqrMagnitude() const { return Dot(*this, *this); }
  // Zero when the magnitude is not above epsilon.
  static XVector4 Normalize(XVector4 a);
  void Normalize() { *this = Normalize(*this); }
  XVector4 normalized() const { return Normalize(*this); }
  static XNumber Distance(XVector4 a, XVector4 b) { return Magnitude(a - b); }
  static constexpr XVector4 Project(XVector4 a, XVector4 b) { return (b * Dot(a, b)) / Dot(b, b); }
  static XVector4 Lerp(XVector4 a, XVector4 b, XNumber t);
  static constexpr XVector4 LerpUnclamped(XVector4 a, XVector4 b, XNumber t) {
    return XVector4(a.x + t * (b.x - a.x), a.y + t * (b.y - a.y), a.z + t * (b.z - a.z), a.w + t * (b.w - a.w));
  }
  static XVector4 MoveTowards(XVector4 current, XVector4 target, XNumber maxDistanceDelta);
  static XVector4 Min(XVector4 a, XVector4 b);
  static XVector4 Max(XVector4 a, XVector4 b);

  static constexpr XVector4 zero() { return XVector4(XNumber::zero, XNumber::zero, XNumber::zero, XNumber::zero); }
  static constexpr XVector4 one() { return XVector4(XNumber::one, XNumber::one, XNumber::one, XNumber::one); }

  // All four raws equal (the exact test, unlike ==).
  constexpr bool Equals(XVector4 o) const { return x == o.x && y == o.y && z == o.z && w == o.w; }
  constexpr int32_t GetHashCode() const {
    return x.raw ^ fixed_detail::shl32(y.raw, 2) ^ (z.raw >> 2) ^ (w.raw >> 1);
  }

  // "(x, y, z, w)" with each component's own text (three decimals).
  std::string ToString() const;
  std::string ToString(std::string_view format) const;
  static XVector4 Parse(std::string_view text);
};

}  // namespace harbor
