/*
 * Builds, inverts and applies 4×4 matrices of XNumber along two separate number paths. The
 * builders other than TRS and FromFloats, along with getInverse, stay in XNumber arithmetic from
 * start to finish. TRS, inverse and the Multiply methods compute in floating point instead, and
 * FromFloats or XVector3::FromFloats turns the result back into XNumber. Both paths share one
 * element order, row + 4 × column, which the member table here and the float helpers must agree
 * on.
 */
#include "core/xmatrix4x4.h"

#include <cmath>
#include <stdexcept>
#include <utility>

namespace harbor {
namespace {

using Member = XNumber XMatrix4x4::*;
// Maps a flat index to a named field without assuming how the fields lie in memory. Index 6 is row
// 2 + 4 × column 1, so m21. Reordering the entries would make toFloats and cell disagree on rows
// and columns.
constexpr std::array<Member, 16> kElements = {
    &XMatrix4x4::m00, &XMatrix4x4::m10, &XMatrix4x4::m20, &XMatrix4x4::m30, &XMatrix4x4::m01, &XMatrix4x4::m11,
    &XMatrix4x4::m21, &XMatrix4x4::m31, &XMatrix4x4::m02, &XMatrix4x4::m12, &XMatrix4x4::m22, &XMatrix4x4::m32,
    &XMatrix4x4::m03, &XMatrix4x4::m13, &XMatrix4x4::m23, &XMatrix4x4::m33};

// Takes 64 bits so that a caller's index × 4 cannot overflow back into range before the check.
Member element(int64_t index) {
  if (index < 0 || index > 15) throw std::out_of_range("Invalid matrix index!");
  return kElements[static_cast<size_t>(index)];
}

XNumber twice(XNumber v) { return v + v; }

// A plain single-precision 4×4 matrix in the same index order, for the float operations.
using FloatMatrix = std::array<float, 16>;

float& cell(FloatMatrix& m, int row, int column) { return m[static_cast<size_t>(row + 4 * column)]; }
float cell(const FloatMatrix& m, int row, int column) { return m[static_cast<size_t>(row + 4 * column)]; }

// The general inverse by cofactors; a singular matrix gives the zero matrix.
FloatMatrix invert(const FloatMatrix& a) {
  auto e = [&](int r, int c) { return cell(a, r, c); };
  FloatMatrix inv{};
  for (int r = 0; r < 4; ++r) {
    for (int c = 0; c < 4; ++c) {
      // Cofactor of element (c, r), giving the adjugate directly.
      float minor[9];
      int k = 0;
      for (int i = 0; i < 4; ++i) {
        // Skipping row c and column r, rather than row r and column c, supplies the transpose that
        // the adjugate needs.
        if (i == c) continue;
        for (int j = 0; j < 4; ++j) {
          if (j == r) continue;
          minor[k++] = e(i, j);
        }
      }
      const float det3 = minor[0] * (minor[4] * minor[8] - minor[5] * minor[7]) - minor[1] * (minor[3] * minor[8] - minor[5] * minor[6]) +
                         minor[2] * (minor[3] * minor[7] - minor[4] * minor[6]);
      cell(inv, r, c) = ((r + c) % 2 == 0 ? 1.0f : -1.0f) * det3;
    }
  }
  float det = 0;
  // Column 0 of inv already holds the cofactors of row 0 of a, so the expansion reuses them. It
  // must run before the division below changes them.
  for (int c = 0; c < 4; ++c) det += e(0, c) * cell(inv, c, 0);
  // The comparison is exact: a tiny non-zero determinant is still divided by.
  if (det == 0) return FloatMatrix{};
  for (float& v : inv) v /= det;
  return inv;
}

}  // namespace

const XNumber& XMatrix4x4::at(int64_t index) const { return this->*element(index); }

// Column 4 starts at index 16 and so raises std::out_of_range through at.
XVector4 XMatrix4x4::GetColumn(int i) const {
  const int64_t first = int64_t{i} * 4;
  return XVector4(at(first), at(first + 1), at(first + 2), at(first + 3));
}

void XMatrix4x4::SetColumn(int i, XVector4 column) {
  for (int k = 0; k < 4; ++k) at(int64_t{i} * 4 + k) = column[k];
}

// Row 4 begins at index 4, a valid element, but its last index is 16, so the call still throws.
XVector4 XMatrix4x4::GetRow(int i) const { return XVector4(at(i), at(int64_t{i} + 4), at(int64_t{i} + 8), at(int64_t{i} + 12)); }

void XMatrix4x4::SetRow(int i, XVector4 row) {
  for (int k = 0; k < 4; ++k) at(int64_t{i} + 4 * k) = row[k];
}

XMatrix4x4 XMatrix4x4::zero() { return XMatrix4x4{}; }

XMatrix4x4 XMatrix4x4::identity() {
  XMatrix4x4 m;
  m.m00 = m.m11 = m.m22 = m.m33 = XNumber::one;
  return m;
}

XMatrix4x4 XMatrix4x4::transform(XVector3 pos) {
  XMatrix4x4 m = identity();
  m.m30 = pos.x;
  m.m31 = pos.y;
  m.m32 = pos.z;
  return m;
}

// Sets the diagonal alone and relies on a default-constructed matrix being zero elsewhere.
XMatrix4x4 XMatrix4x4::scale(XVector3 s) {
  XMatrix4x4 m;
  m.m00 = s.x;
  m.m11 = s.y;
  m.m22 = s.z;
  m.m33 = XNumber::one;
  return m;
}

// Uses q as given, unlike TRS, which normalises first; the result is a pure rotation only for a
// unit quaternion. For q = (0, 0, 1, 0), zz is one, so m00 and m11 become -1 and m22 stays 1: a
// half turn about z.
XMatrix4x4 XMatrix4x4::rotate(XQuaternion q) {
  const XNumber xx = q.x * q.x, yy = q.y * q.y, zz = q.z * q.z;
  const XNumber xy = q.x * q.y, xz = q.x * q.z, yz = q.y * q.z;
  const XNumber wx = q.w * q.x, wy = q.w * q.y, wz = q.w * q.z;
  XMatrix4x4 m = identity();
  m.m00 = XNumber::one - twice(yy + zz);
  m.m01 = twice(xy - wz);
  m.m02 = twice(xz + wy);
  m.m10 = twice(xy + wz);
  m.m11 = XNumber::one - twice(xx + zz);
  m.m12 = twice(yz - wx);
  m.m20 = twice(xz - wy);
  m.m21 = twice(yz + wx);
  m.m22 = XNumber::one - twice(xx + yy);
  return m;
}

// Lays out [M | I]: the matrix in columns 0 to 3 and the identity in columns 4 to 7.
XMatrix4x4::Grid XMatrix4x4::getExpandMatrix() const {
  Grid g{};
  for (int i = 0; i < 4; ++i) {
    for (int j = 0; j < 4; ++j) g[static_cast<size_t>(i)][static_cast<size_t>(j)] = (*this)(i, j);
    g[static_cast<size_t>(i)][static_cast<size_t>(4 + i)] = XNumber::one;
  }
  return g;
}

// Gauss-Jordan elimination in place. As the left half is reduced to the identity, the same row
// operations turn the right half into the inverse, which getNewMatrix then extracts.
void XMatrix4x4::calculateExpandMatrix(Grid& g) {
  for (size_t i = 0; i < 4; ++i) {
    // Only rows below i are candidates, since those above already hold finished pivots. Whole
    // eight-wide rows are swapped, so the right half records the exchange too.
    if (g[i][i].raw == 0) {
      for (size_t k = i + 1; k < 4; ++k) {
        if (g[k][i].raw != 0) {
          std::swap(g[i], g[k]);
          break;
        }
      }
    }
    // Copied because the loop overwrites g[i][i] at j = i; dividing by the live element would
    // leave later columns unscaled. The factor f below is copied for the same reason.
    const XNumber p = g[i][i];
    for (size_t j = 0; j < 8; ++j) g[i][j] = g[i][j] / p;
    for (size_t k = 0; k < 4; ++k) {
      if (k == i) continue;
      const XNumber f = g[k][i];
      for (size_t j = 0; j < 8; ++j) g[k][j] = g[k][j] - g[i][j] * f;
    }
  }
}

XMatrix4x4 XMatrix4x4::getNewMatrix(const Grid& g) {
  XMatrix4x4 m;
  for (int i = 0; i < 4; ++i) {
    for (int j = 0; j < 4; ++j) m(i, j) = g[static_cast<size_t>(i)][static_cast<size_t>(4 + j)];
  }
  return m;
}

// Works in XNumber throughout, so its rounding can differ from that of inverse(), which goes
// through floats.
XMatrix4x4 XMatrix4x4::getInverse() const {
  Grid g = getExpandMatrix();
  calculateExpandMatrix(g);
  return getNewMatrix(g);
}

std::array<float, 16> XMatrix4x4::toFloats() const {
  std::array<float, 16> f{};
  for (int i = 0; i < 16; ++i) f[static_cast<size_t>(i)] = static_cast<float>((*this)[i]);
  return f;
}

XMatrix4x4 XMatrix4x4::FromFloats(const std::array<float, 16>& elements) {
  XMatrix4x4 m;
  for (int i = 0; i < 16; ++i) m[i] = XNumber::FromFloat(elements[static_cast<size_t>(i)]);
  return m;
}

// A singular matrix comes back as all zeros. For a scale of 3 on x, y and z, each of those
// diagonal cofactors is 9 and the determinant 27; the quotient 0.333 is stored as raw 341,
// truncated from 341.33.
XMatrix4x4 XMatrix4x4::inverse() const { return FromFloats(invert(toFloats())); }

// Applied to a point, the result scales first, then rotates, then translates.
XMatrix4x4 XMatrix4x4::TRS(XVector3 pos, XQuaternion q, XVector3 s) {
  // The rotation of the unit quaternion along q, scaled per column, translated in column 3.
  double qx = q.x.toDouble(), qy = q.y.toDouble(), qz = q.z.toDouble(), qw = q.w.toDouble();
  const double n = std::sqrt(qx * qx + qy * qy + qz * qz + qw * qw);
  // Normalising lets callers pass a quaternion of any non-zero length; a zero one falls back to
  // the identity rotation instead of dividing by zero.
  if (n > 0) qx /= n, qy /= n, qz /= n, qw /= n;
  else qx = qy = qz = 0, qw = 1;
  const float x = static_cast<float>(qx), y = static_cast<float>(qy), z = static_cast<float>(qz), w = static_cast<float>(qw);
  const float r[3][3] = {{1 - 2 * (y * y + z * z), 2 * (x * y - w * z), 2 * (x * z + w * y)},
                         {2 * (x * y + w * z), 1 - 2 * (x * x + z * z), 2 * (y * z - w * x)},
                         {2 * (x * z - w * y), 2 * (y * z + w * x), 1 - 2 * (x * x + y * y)}};
  const float sc[3] = {s.x.toFloat(), s.y.toFloat(), s.z.toFloat()};
  const float t[3] = {pos.x.toFloat(), pos.y.toFloat(), pos.z.toFloat()};
  FloatMatrix m{};
  for (int row = 0; row < 3; ++row) {
    for (int column = 0; column < 3; ++column) cell(m, row, column) = r[row][column] * sc[column];
    cell(m, row, 3) = t[row];
  }
  cell(m, 3, 3) = 1;
  return FromFloats(m);
}

// Applies the full matrix and divides by the fourth component. With a bottom row of (0, 0, 0, 1),
// as TRS builds, that component is 1 and the result matches MultiplyPoint3x4.
XVector3 XMatrix4x4::MultiplyPoint(XVector3 point) const {
  const FloatMatrix m = toFloats();
  const float v[3] = {point.x.toFloat(), point.y.toFloat(), point.z.toFloat()};
  float out[4];
  for (int row = 0; row < 4; ++row) out[row] = cell(m, row, 0) * v[0] + cell(m, row, 1) * v[1] + cell(m, row, 2) * v[2] + cell(m, row, 3);
  const float w = 1.0f / out[3];
  return XVector3::FromFloats(out[0] * w, out[1] * w, out[2] * w);
}

// Ignores the bottom row, so there is no perspective divide.
XVector3 XMatrix4x4::MultiplyPoint3x4(XVector3 point) const {
  const FloatMatrix m = toFloats();
  const float v[3] = {point.x.toFloat(), point.y.toFloat(), point.z.toFloat()};
  float out[3];
  for (int row = 0; row < 3; ++row) out[row] = cell(m, row, 0) * v[0] + cell(m, row, 1) * v[1] + cell(m, row, 2) * v[2] + cell(m, row, 3);
  return XVector3::FromFloats(out[0], out[1], out[2]);
}

// Leaves out column 3, so translation does not affect a direction; rotation and scale still do.
XVector3 XMatrix4x4::MultiplyVector(XVector3 vector) const {
  const FloatMatrix m = toFloats();
  const float v[3] = {vector.x.toFloat(), vector.y.toFloat(), vector.z.toFloat()};
  float out[3];
  for (int row = 0; row < 3; ++row) out[row] = cell(m, row, 0) * v[0] + cell(m, row, 1) * v[1] + cell(m, row, 2) * v[2];
  return XVector3::FromFloats(out[0], out[1], out[2]);
}

}  // namespace harbor
