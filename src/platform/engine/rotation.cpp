/*
 * Builds unit quaternions from angles, axes and directions, and reads angles back from them. Euler
 * input is composed from three angleAxis turns, while lookRotation makes an orthonormal basis that
 * fromBasis converts. Zero directions and near-zero lengths give the identity instead of a
 * division by zero. Rotating a vector and reading Euler angles assume unit length and do not
 * normalise first.
 */
#include "platform/engine/rotation.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace harbor::engine {

namespace {

constexpr float kDegToRad = std::numbers::pi_v<float> / 180.0f;
constexpr float kRadToDeg = 180.0f / std::numbers::pi_v<float>;

// From an orthonormal basis given as the images of x, y and z.
Rotation fromBasis(const Vec3& r, const Vec3& u, const Vec3& f) {
  // Matrix m[row][col] with columns r, u, f.
  float m00 = r.x, m01 = u.x, m02 = f.x;
  float m10 = r.y, m11 = u.y, m12 = f.y;
  float m20 = r.z, m21 = u.z, m22 = f.z;
  float trace = m00 + m11 + m22;
  Rotation q;
  // In each branch s is four times the component solved from the diagonal; picking a branch where
  // that component is not small keeps the divisor away from 0. The identity has trace 3, so s = 4
  // and w = 1.
  if (trace > 0) {
    float s = std::sqrt(trace + 1.0f) * 2;
    q = {(m21 - m12) / s, (m02 - m20) / s, (m10 - m01) / s, 0.25f * s};
  } else if (m00 > m11 && m00 > m22) {
    // A half turn about x has diagonal 1, -1, -1: s = 4 and x = 1, where w would be 0.
    float s = std::sqrt(1.0f + m00 - m11 - m22) * 2;
    q = {0.25f * s, (m01 + m10) / s, (m02 + m20) / s, (m21 - m12) / s};
  } else if (m11 > m22) {
    float s = std::sqrt(1.0f + m11 - m00 - m22) * 2;
    q = {(m01 + m10) / s, 0.25f * s, (m12 + m21) / s, (m02 - m20) / s};
  } else {
    float s = std::sqrt(1.0f + m22 - m00 - m11) * 2;
    q = {(m02 + m20) / s, (m12 + m21) / s, 0.25f * s, (m10 - m01) / s};
  }
  return q.normalized();
}

float wrapDegrees(float deg) {
  float d = std::fmod(deg, 360.0f);
  // fmod keeps the sign of its input, so -90 becomes 270.
  if (d < 0) d += 360.0f;
  // A tiny negative plus 360 can round to exactly 360, which has to read as 0.
  if (d >= 360.0f) d -= 360.0f;
  return d;
}

}  // namespace

Rotation Rotation::euler(const Vec3& deg) {
  Rotation qx = angleAxis(deg.x, Vec3::right());
  Rotation qy = angleAxis(deg.y, Vec3::up());
  Rotation qz = angleAxis(deg.z, Vec3::forward());
  return qy * qx * qz;
}

Rotation Rotation::angleAxis(float deg, const Vec3& axis) {
  Vec3 a = axis.normalized();
  if (a == Vec3::zero()) return identity();
  // The quaternion carries half the turn: for 90 degrees both sine and cosine are taken at 45,
  // about 0.707.
  float half = deg * kDegToRad * 0.5f;
  float s = std::sin(half);
  return {a.x * s, a.y * s, a.z * s, std::cos(half)};
}

Rotation Rotation::lookRotation(const Vec3& forward, const Vec3& up) {
  Vec3 f = forward.normalized();
  if (f == Vec3::zero()) return identity();
  Vec3 r = Vec3::cross(up, f).normalized();
  if (r == Vec3::zero()) {
    // Forward along up: any up perpendicular to forward will do.
    Vec3 alt = std::fabs(f.z) < 0.9f ? Vec3::forward() : Vec3::right();
    r = Vec3::cross(alt, f).normalized();
  }
  // Rebuilt from f and r, since the caller's up may lean towards forward; both are unit and
  // perpendicular, so u needs no normalising.
  Vec3 u = Vec3::cross(f, r);
  return fromBasis(r, u, f);
}

Rotation Rotation::fromToRotation(const Vec3& from, const Vec3& to) {
  Vec3 a = from.normalized(), b = to.normalized();
  if (a == Vec3::zero() || b == Vec3::zero()) return identity();
  float d = Vec3::dot(a, b);
  // For nearly opposite directions both the cross product and 1 + d approach 0 and the axis is
  // lost. Any axis perpendicular to a serves for a half turn; up steps in when a lies along x.
  if (d < -0.999999f) {
    Vec3 axis = Vec3::cross(Vec3::right(), a);
    if (axis.sqrMagnitude() < 1e-6f) axis = Vec3::cross(Vec3::up(), a);
    return angleAxis(180.0f, axis);
  }
  Vec3 c = Vec3::cross(a, b);
  // The cross product has length sin and d is cos, and (sin, 1 + cos) normalised is the sine and
  // cosine of the half angle.
  return Rotation{c.x, c.y, c.z, 1.0f + d}.normalized();
}

Vec3 Rotation::eulerAngles() const {
  // Rows of the rotation matrix that the angles need (R = Ry * Rx * Rz).
  float m02 = 2 * (x * z + w * y), m12 = 2 * (y * z - w * x), m22 = 1 - 2 * (x * x + y * y);
  float m10 = 2 * (x * y + w * z), m11 = 1 - 2 * (x * x + z * z);
  float m00 = 1 - 2 * (y * y + z * z), m20 = 2 * (x * z - w * y);
  // Rounding can push the value just past 1, where asin would give NaN.
  float sx = std::clamp(-m12, -1.0f, 1.0f);
  float ax = std::asin(sx), ay, az;
  if (std::fabs(sx) < 0.99999f) {
    ay = std::atan2(m02, m22);
    az = std::atan2(m10, m11);
  } else {
    // With x near 90 or 270 degrees, the y and z turns share one axis and cannot be told apart, so
    // y takes the whole turn.
    ay = std::atan2(-m20, m00);
    az = 0;
  }
  return {wrapDegrees(ax * kRadToDeg), wrapDegrees(ay * kRadToDeg), wrapDegrees(az * kRadToDeg)};
}

Rotation Rotation::normalized() const {
  float m = std::sqrt(dot(*this, *this));
  // The negated comparison also sends a NaN length to the identity.
  if (!(m > kNormalizeEpsilon)) return identity();
  return {x / m, y / m, z / m, w / m};
}

Vec3 Rotation::operator*(const Vec3& v) const {
  // v + 2w (q × v) + 2 q × (q × v), q the vector part.
  Vec3 q{x, y, z};
  Vec3 t = Vec3::cross(q, v) * 2.0f;
  return v + t * w + Vec3::cross(q, t);
}

float Rotation::angle(const Rotation& a, const Rotation& b) {
  // q and -q are the same rotation, hence the absolute value.
  float d = std::min(std::fabs(dot(a, b)), 1.0f);
  return d > 0.999999f ? 0.0f : 2.0f * std::acos(d) * kRadToDeg;
}

Rotation Rotation::slerp(const Rotation& a, const Rotation& b0, float t) {
  t = std::clamp(t, 0.0f, 1.0f);
  Rotation b = b0;
  float d = dot(a, b);
  // Negating b keeps its rotation but makes the blend take the shorter arc.
  if (d < 0) {
    b = {-b.x, -b.y, -b.z, -b.w};
    d = -d;
  }
  // Close together, sin(theta) nears 0, so a straight blend, normalised again, replaces the
  // division.
  if (d > 0.9995f) {
    return Rotation{a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t, a.w + (b.w - a.w) * t}
        .normalized();
  }
  float theta = std::acos(d);
  float sa = std::sin((1 - t) * theta) / std::sin(theta), sb = std::sin(t * theta) / std::sin(theta);
  return {a.x * sa + b.x * sb, a.y * sa + b.y * sb, a.z * sa + b.z * sb, a.w * sa + b.w * sb};
}

}  // namespace harbor::engine
