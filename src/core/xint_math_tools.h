#pragma once
// XIntMathTools: conversion of single-precision values into the fixed-point types. Every
// component becomes raw = value × 1024 truncated toward zero, saturating (NaN gives 0).
// Floats arrive as plain component arrays in the types' own order (x, y, z, w; matrix
// elements row + 4 × column). Pure; any thread.

#include <array>

#include "core/xmatrix4x4.h"
#include "core/xnumber.h"
#include "core/xquaternion.h"
#include "core/xvector2.h"
#include "core/xvector3.h"

namespace harbor {

struct XIntMathTools {
  static constexpr XNumber Convert(float v) { return XNumber::FromFloat(v); }
  static constexpr XVector2 Convert(const std::array<float, 2>& v) { return XVector2::FromFloats(v[0], v[1]); }
  static constexpr XVector3 Convert(const std::array<float, 3>& v) { return XVector3::FromFloats(v[0], v[1], v[2]); }
  // A four-component value is a quaternion (x, y, z, w).
  static constexpr XQuaternion Convert(const std::array<float, 4>& q) { return XQuaternion::FromFloats(q[0], q[1], q[2], q[3]); }
  static XMatrix4x4 Convert(const std::array<float, 16>& m) { return XMatrix4x4::FromFloats(m); }
};

}  // namespace harbor
