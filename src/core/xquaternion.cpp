/*
 * Integer arithmetic for rotations: building them from angles, composing, normalizing and blending
 * them, and rotating points. Most products are formed in 64 bits and shifted back to 10 fraction
 * bits once; t32 instead wraps to 32 bits before its shift, which limits the size of its operands.
 * Euler, Inverse and Lerp finish through normalized() to take out truncation error. operator* and
 * AngleAxis do not, so a long chain of products can drift from unit length.
 */
#include "core/xquaternion.h"

#include "core/xint_math.h"

namespace harbor {

using fixed_detail::add32;
using fixed_detail::add64;
using fixed_detail::low32;
using fixed_detail::mul32;
using fixed_detail::sub32;
using fixed_detail::sub64;

namespace {

int64_t p(XNumber a, XNumber b) { return static_cast<int64_t>(a.raw) * b.raw; }
int64_t p3(int32_t a, int32_t b, int32_t c) { return static_cast<int64_t>(a) * b * c; }
XNumber raw(int32_t v) { return XNumber::create_row(v); }
int32_t t32(int32_t a, int32_t b) { return XNumber::truncatedProduct32(a, b); }

}  // namespace

int64_t XQuaternion::sqrMagnitude() const { return add64(add64(p(x, x), p(y, y)), add64(p(z, z), p(w, w))); }

// The sum carries 20 fraction bits, so its root is already a raw value and needs no shift.
XNumber XQuaternion::magnitude() const { return raw(XIntMath::Sqrt_Long(sqrMagnitude())); }

XQuaternion XQuaternion::normalized() const {
  const int64_t s = sqrMagnitude();
  if (s < 1) return identity;
  // Shifting c² by 20 before the division makes the root come out in raw units. With z = 3072 and
  // w = 4096, s is 26214400 and the results are 614 and 819.
  auto scale = [s](XNumber c) {
    const int32_t root = XIntMath::Sqrt_Long(fixed_detail::shl64(p(c, c), 20) / s);
    return raw(c.raw <= 0 ? fixed_detail::neg32(root) : root);
  };
  return XQuaternion(scale(x), scale(y), scale(z), scale(w));
}

// The Hamilton product: l * r turns by r first, then by l. Each component shifts its full sum
// once, so it loses less than one raw unit.
XQuaternion operator*(XQuaternion l, XQuaternion r) {
  return XQuaternion(raw(low32(add64(add64(p(l.w, r.x), p(l.x, r.w)), sub64(p(l.y, r.z), p(l.z, r.y))) >> 10)),
                     raw(low32(add64(add64(p(l.w, r.y), p(l.y, r.w)), sub64(p(l.z, r.x), p(l.x, r.z))) >> 10)),
                     raw(low32(add64(add64(p(l.w, r.z), p(l.z, r.w)), sub64(p(l.x, r.y), p(l.y, r.x))) >> 10)),
                     raw(low32(sub64(sub64(p(l.w, r.w), p(l.x, r.x)), add64(p(l.y, r.y), p(l.z, r.z))) >> 10)));
}

// Applies the rotation matrix of q, which must have unit length. Entries then reach about 1024, so
// a coordinate of 2048 units or more overflows the 32-bit product.
XVector3 operator*(XQuaternion q, XVector3 point) {
  const int32_t x = q.x.raw, y = q.y.raw, z = q.z.raw, w = q.w.raw;
  const int32_t x2 = add32(x, x), y2 = add32(y, y), z2 = add32(z, z);
  const int32_t xx = t32(x, x2), yy = t32(y, y2), zz = t32(z, z2);
  const int32_t xy = t32(x, y2), xz = t32(x, z2), yz = t32(y, z2);
  const int32_t wx = t32(w, x2), wy = t32(w, y2), wz = t32(w, z2);
  const int32_t px = point.x.raw, py = point.y.raw, pz = point.z.raw;
  auto row = [&](int32_t a, int32_t b, int32_t c) { return raw(add32(add32(t32(a, px), t32(b, py)), t32(c, pz))); };
  return XVector3(row(sub32(sub32(1024, yy), zz), sub32(xy, wz), add32(xz, wy)),
                  row(add32(xy, wz), sub32(sub32(1024, xx), zz), sub32(yz, wx)),
                  row(sub32(xz, wy), add32(yz, wx), sub32(sub32(1024, xx), yy)));
}

XQuaternion XQuaternion::Euler(XNumber ex, XNumber ey, XNumber ez) {
  struct SinCos {
    int32_t s, c;
  };
  auto half = [](XNumber a) {
    const XNumber h = raw(low32((static_cast<int64_t>(a.raw) * 73205) >> 23));
    return SinCos{XIntMath::Sin(h).raw, XIntMath::Cos(h).raw};
  };
  const SinCos hx = half(ex), hy = half(ey), hz = half(ez);
  const int32_t cx = hx.c, sx = hx.s, cy = hy.c, sy = hy.s, cz = hz.c, sz = hz.s;
  // Equals y * x * z of the single-axis rotations, so z acts first, then x, then y. Three factors
  // carry 30 fraction bits, hence the shift by 20.
  const XQuaternion q(raw(low32(add64(p3(cy, sx, cz), p3(sy, cx, sz)) >> 20)),
                      raw(low32(sub64(p3(sy, cx, cz), p3(cy, sx, sz)) >> 20)),
                      raw(low32(sub64(p3(cy, cx, sz), p3(sx, sy, cz)) >> 20)),
                      raw(low32(add64(p3(cy, cx, cz), p3(sx, sy, sz)) >> 20)));
  return q.normalized();
}

XQuaternion XQuaternion::AngleAxis(XNumber angle, XVector3 axis) {
  const int32_t m = axis.magnitude().raw;
  if (static_cast<int64_t>(m) * 1024 <= XNumber::epsilon.raw) return identity;
  const int32_t h = t32(512, low32((static_cast<int64_t>(angle.raw) * 73205) >> 22));
  const int32_t s = XIntMath::Sin(h), c = XIntMath::Cos(h);
  // Divides the sine by the axis length, rounded, so the axis need not be normalized.
  const int32_t k = low32((static_cast<int64_t>(s) * 2048 / m + 1) >> 1);
  return XQuaternion(raw(t32(axis.x.raw, k)), raw(t32(axis.y.raw, k)), raw(t32(axis.z.raw, k)), raw(c));
}

XQuaternion XQuaternion::Inverse(XQuaternion q) { return XQuaternion(-q.x, -q.y, -q.z, q.w).normalized(); }

XQuaternion XQuaternion::Lerp(XQuaternion q1, XQuaternion q2, XNumber t) {
  if (t == XNumber::zero || q1 == q2) return q1;
  // q and -q are the same rotation; flipping one end makes the blend take the shorter way.
  if (Dot(q1, q2) < XNumber::zero) q2 = XQuaternion(-q2.x, -q2.y, -q2.z, -q2.w);
  const XQuaternion q(q1.x + t * (q2.x - q1.x), q1.y + t * (q2.y - q1.y), q1.z + t * (q2.z - q1.z), q1.w + t * (q2.w - q1.w));
  return q.normalized();
}

std::string XQuaternion::ToString() const {
  return "(" + x.ToString() + ", " + y.ToString() + ", " + z.ToString() + ", " + w.ToString() + ")";
}

}  // namespace harbor
