#pragma once
// A rotation as a unit quaternion, in the scene's left-handed frame (x right, y up, z forward).
// Euler angles are degrees applied about z, then x, then y; read back, each lies in [0, 360).
// Value type, any thread.

#include "platform/engine/vec.h"

namespace harbor::engine {

struct Rotation {
  float x = 0, y = 0, z = 0, w = 1;

  constexpr Rotation() = default;
  constexpr Rotation(float x_, float y_, float z_, float w_) : x(x_), y(y_), z(z_), w(w_) {}

  static constexpr Rotation identity() { return {}; }
  static Rotation euler(const Vec3& degrees);
  static Rotation euler(float xDeg, float yDeg, float zDeg) { return euler(Vec3{xDeg, yDeg, zDeg}); }
  // Turning by deg degrees about axis (normalised here; a zero axis gives the identity).
  static Rotation angleAxis(float deg, const Vec3& axis);
  // The rotation taking forward (z) to `forward` with its up (y) as close to `up` as possible.
  // A zero forward gives the identity; a forward along `up` picks a perpendicular up, so the
  // result stays finite.
  static Rotation lookRotation(const Vec3& forward, const Vec3& up = Vec3::up());
  // The rotation from one direction onto another (identity for zero vectors).
  static Rotation fromToRotation(const Vec3& from, const Vec3& to);

  Vec3 eulerAngles() const;
  Rotation inverse() const { return {-x, -y, -z, w}; }
  Rotation normalized() const;

  // a * b: b first, then a.
  constexpr Rotation operator*(const Rotation& o) const {
    return {w * o.x + x * o.w + y * o.z - z * o.y, w * o.y - x * o.z + y * o.w + z * o.x,
            w * o.z + x * o.y - y * o.x + z * o.w, w * o.w - x * o.x - y * o.y - z * o.z};
  }
  Vec3 operator*(const Vec3& v) const;
  constexpr bool operator==(const Rotation&) const = default;

  static constexpr float dot(const Rotation& a, const Rotation& b) {
    return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w;
  }
  // Angle in degrees between two rotations (0 when they turn alike).
  static float angle(const Rotation& a, const Rotation& b);
  static Rotation slerp(const Rotation& a, const Rotation& b, float t);
};

}  // namespace harbor::engine
