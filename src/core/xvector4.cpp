/*
 * Holds the four-component operations that need a root, a division guard, a range check or text.
 * Lengths come from the header's Dot, which rounds each product separately, so tiny vectors
 * measure as zero and the code that divides by a length tests for that first.
 */
#include "core/xvector4.h"

#include <stdexcept>

#include "core/xint_math.h"

namespace harbor {

XNumber XVector4::operator[](int index) const {
  switch (index) {
    case 0: return x;
    case 1: return y;
    case 2: return z;
    case 3: return w;
    default: throw std::out_of_range("Invalid XVector4 index!");
  }
}

// Returns a reference into this vector, so assigning through it changes the component; it is valid
// only while the vector lives.
XNumber& XVector4::operator[](int index) {
  switch (index) {
    case 0: return x;
    case 1: return y;
    case 2: return z;
    case 3: return w;
    default: throw std::out_of_range("Invalid XVector4 index!");
  }
}

XNumber XVector4::Magnitude(XVector4 a) { return XIntMath::Sqrt(Dot(a, a)); }

XVector4 XVector4::Normalize(XVector4 a) {
  const XNumber m = Magnitude(a);
  // Components of at most 22 raw give a length of 0, since (22 · 22 + 512) >> 10 is 0. Such a
  // vector becomes zero, whereas XVector3::normalized returns a vector of zero length as it is.
  return m > XNumber::epsilon ? a / m : zero();
}

XVector4 XVector4::Lerp(XVector4 a, XVector4 b, XNumber t) { return LerpUnclamped(a, b, XIntMath::Clamp01(t)); }

XVector4 XVector4::MoveTowards(XVector4 current, XVector4 target, XNumber maxDistanceDelta) {
  const XVector4 d = target - current;
  const XNumber m = Magnitude(d);
  // Stops at the target instead of overshooting. The zero test matters for a negative
  // maxDistanceDelta, which would otherwise reach the division by m; with a nonzero length, a
  // negative value moves away from the target.
  if (maxDistanceDelta >= m || m == XNumber::zero) return target;
  return current + (d / m) * maxDistanceDelta;
}

XVector4 XVector4::Min(XVector4 a, XVector4 b) {
  return XVector4(XIntMath::Min(a.x, b.x), XIntMath::Min(a.y, b.y), XIntMath::Min(a.z, b.z), XIntMath::Min(a.w, b.w));
}

XVector4 XVector4::Max(XVector4 a, XVector4 b) {
  return XVector4(XIntMath::Max(a.x, b.x), XIntMath::Max(a.y, b.y), XIntMath::Max(a.z, b.z), XIntMath::Max(a.w, b.w));
}

std::string XVector4::ToString() const {
  return "(" + x.ToString() + ", " + y.ToString() + ", " + z.ToString() + ", " + w.ToString() + ")";
}

std::string XVector4::ToString(std::string_view format) const {
  return "(" + x.ToString(format) + ", " + y.ToString(format) + ", " + z.ToString(format) + ", " + w.ToString(format) + ")";
}

XVector4 XVector4::Parse(std::string_view text) {
  const auto parts = fixed_detail::splitVectorText(text, 4);
  if (parts.empty()) throw std::invalid_argument("The input text must contains 4 elements.");
  // One at a time, left to right, so an error names the first bad component.
  const XNumber x = XNumber::Parse(parts[0]);
  const XNumber y = XNumber::Parse(parts[1]);
  const XNumber z = XNumber::Parse(parts[2]);
  const XNumber w = XNumber::Parse(parts[3]);
  return XVector4(x, y, z, w);
}

}  // namespace harbor
