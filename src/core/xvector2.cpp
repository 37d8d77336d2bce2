/*
 * Fixed-point operations on 2D vectors: length, projection, angles, rotation and text parsing.
 * Squares and dot products are summed in 64 bits before the shift to raw units, while RotateSelf
 * uses wrapping 32-bit products. The degree-based angles build on each other: Angle gives the
 * unsigned size, Angle180 adds the sign from clockwise(), and AngleAbs and Angle360 reshape that
 * result. AngleRad takes its own route and returns radians.
 */
#include "core/xvector2.h"

#include <stdexcept>

#include "core/xint_math.h"
#include "core/xvector3.h"
#include "platform/engine/console_log.h"

namespace harbor {

using fixed_detail::add64;
using fixed_detail::low32;

namespace {

int64_t square(int32_t v) { return static_cast<int64_t>(v) * v; }

}  // namespace

XVector3 XVector2::x0z() const { return XVector3(x, XNumber::zero, y); }
XVector3 XVector2::xy0() const { return XVector3(x, y, XNumber::zero); }

XNumber XVector2::sqrMagnitude() const { return XNumber::create_row(low32(add64(square(x.raw), square(y.raw)) >> 10)); }
// Takes the root of the unshifted sum, so very short vectors keep their length: raw (3, 4) gives
// 5, although sqrMagnitude() gives 0.
XNumber XVector2::magnitude() const { return XNumber::create_row(XIntMath::Sqrt_Long(add64(square(x.raw), square(y.raw)))); }

XVector2 XVector2::normalized() const {
  const int32_t m = magnitude().raw;
  if (m == 0) return *this;
  // Doubling, adding 1 and halving rounds the quotient. Raw (3072, 4096) has m = 5120 and becomes
  // (614, 819).
  auto scale = [m](XNumber c) { return XNumber::create_row(low32((static_cast<int64_t>(c.raw) * 2048 / m + 1) >> 1)); };
  return XVector2(scale(x), scale(y));
}

XVector2 operator/(XVector2 a, XNumber d) {
  // Division of the components by zero would give 0 anyway; this branch adds the log entry.
  if (d.raw == 0) {
    engine::ConsoleLog::error("除0了");
    return XVector2::zero;
  }
  return XVector2(a.x / d, a.y / d);
}

XNumber XVector2::Dot(XVector2 a, XVector2 b) {
  return XNumber::create_row(low32(add64(static_cast<int64_t>(a.x.raw) * b.x.raw, static_cast<int64_t>(a.y.raw) * b.y.raw) >> 10));
}

XNumber XVector2::Distance(XVector2 a, XVector2 b) { return (a - b).magnitude(); }
XNumber XVector2::DistanceSquare(XVector2 a, XVector2 b) { return (a - b).sqrMagnitude(); }

// Lifts both vectors into the x-z plane to reuse the 3D projection, so the result's y comes back
// from p.z.
XVector2 XVector2::Project(XVector2 vector, XVector2 onNormal) {
  const XVector3 p = XVector3::Project(vector.x0z(), onNormal.x0z());
  return XVector2(p.x, p.z);
}

XNumber XVector2::Angle(XVector2 from, XVector2 to) {
  // Equal vectors need this exit for an exact 0: raw (3072, 4096) normalizes to (614, 819), whose
  // dot product with itself is 1023, not 1024.
  if (from == zero || to == zero || from == to) return XNumber::zero;
  const XVector2 a = from.normalized(), b = to.normalized();
  // Rounding can push the cosine past 1: raw (1, 1) has length 1 and normalizes to (1024, 1024),
  // so against raw (2, 2) the sum is 2048 and is cut to 1024.
  const int32_t c = XIntMath::Clamp(low32(add64(static_cast<int64_t>(a.x.raw) * b.x.raw, static_cast<int64_t>(a.y.raw) * b.y.raw) >> 10), -1024, 1024);
  return XIntMath::Rad2Deg(XIntMath::Acos(XNumber::create_row(c)));
}

namespace {

// The y of the cross product of the (x, 0, y) lifts, above zero when `to` lies clockwise.
bool clockwise(XVector2 from, XVector2 to) {
  return (fixed_detail::sub64(static_cast<int64_t>(from.y.raw) * to.x.raw, static_cast<int64_t>(from.x.raw) * to.y.raw) >> 10) > 0;
}

}  // namespace

// Counterclockwise is positive: from (0, 1) to (1, 0) is a clockwise quarter turn and comes out
// negative. Opposite vectors have a zero cross product and stay positive.
XNumber XVector2::Angle180(XVector2 from, XVector2 to) {
  const XNumber a = Angle(from, to);
  return clockwise(from, to) ? -a : a;
}

XNumber XVector2::AngleAbs(XVector2 from, XVector2 to) { return XIntMath::Abs(Angle180(from, to)); }

XNumber XVector2::Angle360(XVector2 from, XVector2 to) {
  XNumber a = Angle180(from, to);
  if (a.raw < 0) a = a + XIntMath::CIRCLE;
  return a;
}

XNumber XVector2::AngleRad(XVector2 lhs, XVector2 rhs) {
  const int64_t r2 = add64(square(rhs.x.raw), square(rhs.y.raw)) >> 10;
  const int64_t l2 = add64(square(lhs.x.raw), square(lhs.y.raw)) >> 10;
  // Each squared length keeps 10 fraction bits, so the root of their product is the raw product of
  // both lengths. For (1, 0) and (1, 1) it is 1448, and 1048576 / 1448 gives the cosine 724.
  const int32_t r = XIntMath::Sqrt_Long(fixed_detail::mul64(r2, l2));
  // Also taken for non-zero vectors too short to survive the shift, such as raw (31, 0), where 961
  // >> 10 is 0.
  if (r == 0) return XIntMath::HALF_PI;
  const int64_t dot = add64(static_cast<int64_t>(rhs.y.raw) * lhs.y.raw, static_cast<int64_t>(rhs.x.raw) * lhs.x.raw);
  // Clamped while still 64 bits wide, so the cast below cannot cut off high bits.
  const int64_t c = XIntMath::Clamp(fixed_detail::div64(dot, r), int64_t{-1024}, int64_t{1024});
  return XIntMath::Acos(XNumber::create_row(static_cast<int32_t>(c)));
}

XVector2 XVector2::RotateSelf(XNumber angle) {
  using namespace fixed_detail;
  if (*this == zero) return *this;
  // Degrees to radians; 184320 is 180 in raw units. A positive angle turns counterclockwise,
  // matching the sign of Angle180.
  const XNumber rad = XNumber::create_row(XNumber::roundedQuotient((angle * XIntMath::PI).raw, 184320));
  const int32_t s = XIntMath::Sin(rad).raw, c = XIntMath::Cos(rad).raw;
  // Both results are computed before x is overwritten, because ny needs the old x. The sums are
  // 32-bit, so rotated coordinates must stay below 2048 units.
  const int32_t nx = sub32(mul32(x.raw, c), mul32(y.raw, s)) >> 10;
  const int32_t ny = add32(mul32(x.raw, s), mul32(y.raw, c)) >> 10;
  x = XNumber::create_row(nx);
  y = XNumber::create_row(ny);
  return *this;
}

XVector2 XVector2::Rotate(XNumber angle) const {
  XVector2 copy = *this;
  return copy.RotateSelf(angle);
}

std::string XVector2::ToString() const { return "(" + x.ToString() + ", " + y.ToString() + ")"; }
std::string XVector2::ToString(std::string_view format) const {
  return "(" + x.ToString(format) + ", " + y.ToString(format) + ")";
}

XVector2 XVector2::Parse(std::string_view text) {
  const auto parts = fixed_detail::splitVectorText(text, 2);
  if (parts.empty()) throw std::invalid_argument("The input text must contains 2 elements.");
  // One at a time, left to right, so an error names the first bad component.
  const XNumber x = XNumber::Parse(parts[0]);
  const XNumber y = XNumber::Parse(parts[1]);
  return XVector2(x, y);
}

namespace fixed_detail {

// The returned views point into the caller's text, which must outlive them. An empty result means
// neither separator gave exactly n parts.
std::vector<std::string_view> splitVectorText(std::string_view text, size_t n) {
  if (!text.empty() && (text.front() == '(' || text.back() == ')')) {
    text = text.size() >= 2 ? text.substr(1, text.size() - 2) : std::string_view();
  }
  auto split = [text](char separator) {
    std::vector<std::string_view> parts;
    size_t start = 0;
    for (;;) {
      const size_t at = text.find(separator, start);
      parts.push_back(text.substr(start, at == std::string_view::npos ? std::string_view::npos : at - start));
      if (at == std::string_view::npos) break;
      start = at + 1;
    }
    return parts;
  };
  // Commas are tried first, so "(1, 2)" splits into "1" and " 2", and XNumber::TryParse trims the
  // space. Empty pieces count: "1  2" with two spaces gives three parts and is rejected.
  auto parts = split(',');
  if (parts.size() != n) parts = split(' ');
  if (parts.size() != n) parts.clear();
  return parts;
}

}  // namespace fixed_detail

}  // namespace harbor
