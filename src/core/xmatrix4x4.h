#pragma once
// XMatrix4x4: a 4×4 matrix of XNumber, stored column after column (element index = row + 4 ×
// column; the digits of m<row><column> name the fields). Element access, rotate, transform,
// scale and getInverse are integer-only; inverse, TRS, SetTRS and the Multiply operations go
// through single precision and are not bit-identical across devices. A plain value; any thread.

#include <array>
#include <cstdint>

#include "core/xnumber.h"
#include "core/xquaternion.h"
#include "core/xvector3.h"
#include "core/xvector4.h"

namespace harbor {

struct XMatrix4x4 {
  XNumber m00, m10, m20, m30;
  XNumber m01, m11, m21, m31;
  XNumber m02, m12, m22, m32;
  XNumber m03, m13, m23, m33;

  // The 4 × 8 grid of getInverse: the matrix on the left, identity on the right.
  using Grid = std::array<std::array<XNumber, 8>, 4>;

  // Element row + 4 × column; an index outside 0..15 throws std::out_of_range "Invalid matrix index!".
  XNumber operator()(int row, int column) const { return at(int64_t{row} + int64_t{column} * 4); }
  XNumber& operator()(int row, int column) { return at(int64_t{row} + int64_t{column} * 4); }
  XNumber operator[](int index) const { return at(index); }
  XNumber& operator[](int index) { return at(index); }

  XVector4 GetColumn(int i) const;
  void SetColumn(int i, XVector4 column);
  XVector4 GetRow(int i) const;
  void SetRow(int i, XVector4 row);

  static XMatrix4x4 zero();
  static XMatrix4x4 identity();
  // Identity with the translation in row 3 (m30, m31, m32), not in column 3: callers rely on this.
  static XMatrix4x4 transform(XVector3 pos);
  static XMatrix4x4 scale(XVector3 s);
  static XMatrix4x4 rotate(XQuaternion q);

  // Gauss–Jordan elimination in fixed point. Rows are exchanged only when a pivot is exactly
  // zero (taking the next row below with a non-zero entry), so every matrix whose pivots are all
  // non-zero inverts exactly as without exchanges. A singular matrix gives a meaningless result.
  XMatrix4x4 getInverse() const;
  Grid getExpandMatrix() const;
  static void calculateExpandMatrix(Grid& grid);
  static XMatrix4x4 getNewMatrix(const Grid& grid);

  // Single-precision operations of standard meaning, converted back to fixed point.
  XMatrix4x4 inverse() const;
  static XMatrix4x4 TRS(XVector3 pos, XQuaternion q, XVector3 s);
  void SetTRS(XVector3 pos, XQuaternion q, XVector3 s) { *this = TRS(pos, q, s); }
  XVector3 MultiplyPoint(XVector3 point) const;
  XVector3 MultiplyPoint3x4(XVector3 point) const;
  XVector3 MultiplyVector(XVector3 vector) const;

  // The elements as floats (index order) and back (each × 1024 truncated toward zero).
  std::array<float, 16> toFloats() const;
  static XMatrix4x4 FromFloats(const std::array<float, 16>& elements);

  friend constexpr bool operator==(const XMatrix4x4& a, const XMatrix4x4& b) = default;

 private:
  // Index arithmetic in 64 bits, so that no row, column or index can overflow before the check.
  const XNumber& at(int64_t index) const;
  XNumber& at(int64_t index) { return const_cast<XNumber&>(static_cast<const XMatrix4x4&>(*this).at(index)); }
};

}  // namespace harbor
