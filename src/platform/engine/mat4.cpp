/*
 * Builds 4×4 transforms and applies them to points. The affine factories start from identity, the
 * projection from an all-zero matrix, and trs chains its parts through operator*.
 */
#include "platform/engine/mat4.h"

#include <cmath>
#include <numbers>

namespace harbor::engine {

Mat4 Mat4::identity() {
  Mat4 r;
  for (int i = 0; i < 4; ++i) r.at(i, i) = 1;
  return r;
}

Mat4 Mat4::scale(const Vec3& s) {
  Mat4 r = identity();
  r.at(0, 0) = s.x;
  r.at(1, 1) = s.y;
  r.at(2, 2) = s.z;
  return r;
}

Mat4 Mat4::translation(const Vec3& t) {
  Mat4 r = identity();
  r.at(0, 3) = t.x;
  r.at(1, 3) = t.y;
  r.at(2, 3) = t.z;
  return r;
}

Mat4 Mat4::rotation(const Rotation& q) {
  Mat4 r = identity();
  // The columns of a rotation matrix are the rotated axes.
  Vec3 cols[3] = {q * Vec3::right(), q * Vec3::up(), q * Vec3::forward()};
  for (int c = 0; c < 3; ++c) {
    r.at(0, c) = cols[c].x;
    r.at(1, c) = cols[c].y;
    r.at(2, c) = cols[c].z;
  }
  return r;
}

// The rightmost factor acts first: with no rotation, scale 2 and translation 5, x = 1 becomes 2,
// then 7.
Mat4 Mat4::trs(const Vec3& t, const Rotation& r, const Vec3& s) { return translation(t) * rotation(r) * scale(s); }

Mat4 Mat4::perspective(float fovDeg, float aspect, float near, float far) {
  // Dividing by 360 halves the angle as it becomes radians: 90 degrees gives tan(45°) = 1, so f is
  // 1.
  float f = 1.0f / std::tan(fovDeg * std::numbers::pi_v<float> / 360.0f);
  Mat4 r;
  r.at(0, 0) = aspect != 0 ? f / aspect : f;
  r.at(1, 1) = f;
  // After the divide by w = -z, z = -near lands on -1 and z = -far on 1.
  r.at(2, 2) = (far + near) / (near - far);
  r.at(2, 3) = 2 * far * near / (near - far);
  r.at(3, 2) = -1;
  return r;
}

Mat4 Mat4::operator*(const Mat4& o) const {
  Mat4 r;
  for (int row = 0; row < 4; ++row)
    for (int col = 0; col < 4; ++col) {
      float s = 0;
      for (int k = 0; k < 4; ++k) s += at(row, k) * o.at(k, col);
      r.at(row, col) = s;
    }
  return r;
}

Vec3 Mat4::multiplyPoint(const Vec3& p) const {
  float x = at(0, 0) * p.x + at(0, 1) * p.y + at(0, 2) * p.z + at(0, 3);
  float y = at(1, 0) * p.x + at(1, 1) * p.y + at(1, 2) * p.z + at(1, 3);
  float z = at(2, 0) * p.x + at(2, 1) * p.y + at(2, 2) * p.z + at(2, 3);
  float w = at(3, 0) * p.x + at(3, 1) * p.y + at(3, 2) * p.z + at(3, 3);
  // A w of 0 cannot be divided by, so x, y and z come back as they are.
  return w != 0 && w != 1 ? Vec3{x / w, y / w, z / w} : Vec3{x, y, z};
}

}  // namespace harbor::engine
