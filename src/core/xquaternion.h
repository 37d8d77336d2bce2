#pragma once
// XQuaternion: a rotation with XNumber components (x, y, z, w), integer-only and bit-identical
// on every device. A plain value; any thread.

#include <array>
#include <cstdint>
#include <string>

#include "core/xnumber.h"
#include "core/xvector3.h"

namespace harbor {

struct XQuaternion {
  static constexpr int FRACTION_BITS = 10;
  static constexpr int32_t FRACTION_RANGE = 1024;

  XNumber x, y, z, w;

  constexpr XQuaternion() = default;
  constexpr XQuaternion(XNumber x_, XNumber y_, XNumber z_, XNumber w_) : x(x_), y(y_), z(z_), w(w_) {}
  static constexpr XQuaternion FromFloats(float fx, float fy, float fz, float fw) {
    return XQuaternion(XNumber::FromFloat(fx), XNumber::FromFloat(fy), XNumber::FromFloat(fz), XNumber::FromFloat(fw));
  }
  std::array<float, 4> toFloats() const { return {x.toFloat(), y.toFloat(), z.toFloat(), w.toFloat()}; }

  // x² + y² + z² + w² on the raws.
  int64_t sqrMagnitude() const;
  XNumber magnitude() const;
  // Each component c becomes floor(√((c² << 20) / s)) with its sign; below a sum of 1, identity.
  XQuaternion normalized() const;

  friend XQuaternion operator*(XQuaternion l, XQuaternion r);
  // Rotates a point; all terms are 32-bit truncated products.
  friend XVector3 operator*(XQuaternion rotation, XVector3 point);
  friend constexpr bool operator==(XQuaternion a, XQuaternion b) = default;

  // Angles in degrees about x, y and z; the result is normalized.
  static XQuaternion Euler(XNumber x, XNumber y, XNumber z);
  static XQuaternion Euler(XVector3 euler) { return Euler(euler.x, euler.y, euler.z); }
  // Degrees about the axis; a zero axis gives identity. Not normalized.
  static XQuaternion AngleAxis(XNumber angle, XVector3 axis);
  static XQuaternion Inverse(XQuaternion q);
  // t not limited; t == 0 or equal ends return q1 unchanged.
  static XQuaternion Lerp(XQuaternion q1, XQuaternion q2, XNumber t);
  static XNumber Dot(XQuaternion a, XQuaternion b) { return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w; }

  std::string ToString() const;

  static const XQuaternion identity;
};

inline constexpr XQuaternion XQuaternion::identity = XQuaternion(XNumber::zero, XNumber::zero, XNumber::zero, XNumber::one);

}  // namespace harbor
