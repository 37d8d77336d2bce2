/*
 * Computes the 3D operations that multiply components. Raw products, which carry 20 fraction bits,
 * are summed in 64 bits, shifted right by 10 once after the sum, and cut to 32 bits. Length feeds
 * normalisation, which in turn feeds the angle and projection code, so rounding in the first shows
 * up in the others. No state is kept between calls.
 */
#include "core/xvector3.h"

#include <stdexcept>

#include "core/xint_math.h"
#include "platform/engine/console_log.h"

namespace harbor {

using fixed_detail::add64;
using fixed_detail::low32;
using fixed_detail::sub64;

namespace {

int64_t product(XNumber a, XNumber b) { return static_cast<int64_t>(a.raw) * b.raw; }
int64_t dot64(XVector3 a, XVector3 b) { return add64(add64(product(a.x, b.x), product(a.y, b.y)), product(a.z, b.z)); }
XNumber fromWide(int64_t v) { return XNumber::create_row(low32(v)); }

}  // namespace

XNumber XVector3::sqrMagnitude() const { return fromWide(dot64(*this, *this) >> 10); }
// The root of a sum with 20 fraction bits already has 10, so no shift follows: raws (3072, 4096,
// 0) give 5120, which is 5.0.
XNumber XVector3::magnitude() const { return XNumber::create_row(XIntMath::Sqrt_Long(dot64(*this, *this))); }

XVector3 XVector3::normalized() const {
  const int32_t m = magnitude().raw;
  if (m == 0) return *this;
  // Computes twice the quotient, adds 1 and halves, which rounds positive raws to nearest: 2048
  // over a length of 3072 gives 1365, then 1366 >> 1 = 683.
  auto scale = [m](XNumber c) { return fromWide((static_cast<int64_t>(c.raw) * 2048 / m + 1) >> 1); };
  return XVector3(scale(x), scale(y), scale(z));
}

XVector3 operator/(XVector3 a, XNumber d) {
  if (d.raw == 0) {
    engine::ConsoleLog::error("除0了");
    return XVector3::zero;
  }
  return XVector3(a.x / d, a.y / d, a.z / d);
}

XNumber XVector3::Dot(XVector3 a, XVector3 b) { return fromWide(dot64(a, b) >> 10); }

XVector3 XVector3::Cross(XVector3 l, XVector3 r) {
  return XVector3(fromWide(sub64(product(l.y, r.z), product(l.z, r.y)) >> 10),
                  fromWide(sub64(product(l.z, r.x), product(l.x, r.z)) >> 10),
                  fromWide(sub64(product(l.x, r.y), product(l.y, r.x)) >> 10));
}

XNumber XVector3::Angle(XVector3 lhs, XVector3 rhs) {
  // A zero vector has no direction, and equal vectors skip the rounding below to give exactly 0.
  if (lhs == zero || rhs == zero || lhs == rhs) return XNumber::zero;
  // Rounded lengths can push the cosine past one: raws (1, 1, 0) and (2, 2, 0) both normalise to
  // (1024, 1024, 0), whose dot is 2048. The clamp keeps Acos within its domain.
  const int32_t c = XIntMath::Clamp(low32(dot64(lhs.normalized(), rhs.normalized()) >> 10), -1024, 1024);
  return XIntMath::Rad2Deg(XIntMath::Acos(XNumber::create_row(c)));
}

XNumber XVector3::Distance(XVector3 a, XVector3 b) { return (a - b).magnitude(); }

XVector3 XVector3::Project(XVector3 vector, XVector3 onNormal) {
  // A zero normal stays zero here, so the projection is zero and ProjectOnPlane returns its vector
  // unchanged.
  const XVector3 n = onNormal.normalized();
  const int32_t d = low32(dot64(vector, n) >> 10);
  return XVector3(XNumber::create_row(XNumber::truncatedProduct(n.x.raw, d)), XNumber::create_row(XNumber::truncatedProduct(n.y.raw, d)),
                  XNumber::create_row(XNumber::truncatedProduct(n.z.raw, d)));
}

XVector3 XVector3::ProjectOnPlane(XVector3 vector, XVector3 planeNormal) { return vector - Project(vector, planeNormal); }

XVector3 XVector3::Lerp(XVector3 from, XVector3 to, XNumber t) {
  XVector3 ret;
  xlerp(from, to, XIntMath::Clamp01(t), ret);
  return ret;
}

// from and to are copies, so ret may be the same variable the caller passed for either of them.
void XVector3::xlerp(XVector3 from, XVector3 to, XNumber t, XVector3& ret) {
  XNumber::xlerp(from.x, to.x, t, ret.x);
  XNumber::xlerp(from.y, to.y, t, ret.y);
  XNumber::xlerp(from.z, to.z, t, ret.z);
}

std::string XVector3::ToString() const { return "(" + x.ToString() + ", " + y.ToString() + ", " + z.ToString() + ")"; }
std::string XVector3::ToString(std::string_view format) const {
  return "(" + x.ToString(format) + ", " + y.ToString(format) + ", " + z.ToString(format) + ")";
}

XVector3 XVector3::Parse(std::string_view text) {
  const auto parts = fixed_detail::splitVectorText(text, 3);
  if (parts.empty()) throw std::invalid_argument("The input text must contains 3 elements.");
  // One at a time, left to right, so an error names the first bad component.
  const XNumber x = XNumber::Parse(parts[0]);
  const XNumber y = XNumber::Parse(parts[1]);
  const XNumber z = XNumber::Parse(parts[2]);
  return XVector3(x, y, z);
}

}  // namespace harbor
