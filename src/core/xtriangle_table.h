#pragma once
// The trigonometric lookup tables of XIntMath, computed at compile time by their rules and never
// changed (so they are the same on every device). Read-only; any thread.

#include <array>
#include <cstddef>
#include <cstdint>

namespace harbor {

struct XTriangleTable {
  // floor(1024·cos(i/1024)) for i = 0..3216, except entry 1, which is 1024. Only entries 0 to
  // 1608 are read; the rest run from -1 down to -1024 by the same rule.
  static const std::array<int32_t, 3217> cosTable;
  // floor(1024·asin(i/1024)), i = 0..1024.
  static const std::array<int32_t, 1025> asinTable;
  // round-to-nearest(1024·atan(i/1024)), i = 0..1024.
  static const std::array<int32_t, 1025> atanTable;
};

}  // namespace harbor
