#pragma once
// A 4×4 float matrix, column-major, acting on column vectors (m * v). Value type, any thread.

#include <array>

#include "platform/engine/rotation.h"
#include "platform/engine/vec.h"

namespace harbor::engine {

struct Mat4 {
  std::array<float, 16> m{};  // m[col * 4 + row]

  float& at(int row, int col) { return m[static_cast<size_t>(col * 4 + row)]; }
  float at(int row, int col) const { return m[static_cast<size_t>(col * 4 + row)]; }

  static Mat4 identity();
  static Mat4 scale(const Vec3& s);
  static Mat4 translation(const Vec3& t);
  static Mat4 rotation(const Rotation& r);
  // Translation * rotation * scale.
  static Mat4 trs(const Vec3& t, const Rotation& r, const Vec3& s);
  // Perspective projection, vertical field of view in degrees.
  static Mat4 perspective(float fovDeg, float aspect, float near, float far);

  Mat4 operator*(const Mat4& o) const;
  Vec3 multiplyPoint(const Vec3& p) const;
  bool operator==(const Mat4&) const = default;
};

}  // namespace harbor::engine
