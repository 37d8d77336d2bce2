#include "core/xint_math.h"

#include "core/xvector2.h"
#include "platform/engine/console_log.h"

namespace harbor {

XVector2 XIntMath::Lerp(XVector2 from, XVector2 to, XNumber t) {
  t = Clamp01(t);
  const XNumber rest = XNumber::one - t;
  return XVector2(XNumber::create_row(XNumber::truncatedProduct32(from.x.raw, rest.raw)) +
                      XNumber::create_row(XNumber::truncatedProduct32(to.x.raw, t.raw)),
                  XNumber::create_row(XNumber::truncatedProduct32(from.y.raw, rest.raw)) +
                      XNumber::create_row(XNumber::truncatedProduct32(to.y.raw, t.raw)));
}

XNumber XIntMath::Sqrt(XNumber n) {
  if (n.raw < 0) {
    engine::ConsoleLog::error(" Argument of Sqrt shouldn't be negative. " + n.ToString());
    return XNumber::zero;
  }
  if (n.raw == 0) return XNumber::zero;
  return XNumber::create_row(Sqrt_Int(n.raw) << 5);
}

XNumber XIntMath::Power(XNumber x, int32_t power) {
  if (power == 0) return XNumber::one;
  // r(i+1) = x · r(i) from r(0) = one, |power| times. The products are a function of r alone, so
  // once a value repeats the rest of the sequence is periodic: Brent's cycle search finds the
  // repeat and the remaining steps are reduced modulo the period. The result is the same as
  // running every step, and even a power of 2^31 finishes at once.
  const uint32_t steps = fixed_detail::magnitude32(power);
  XNumber r = XNumber::one;
  XNumber mark = r;
  uint32_t markIndex = 0;
  uint64_t window = 1;
  for (uint32_t i = 1; i <= steps; ++i) {
    r = x * r;
    if (r == mark) {
      const uint32_t rest = (steps - i) % (i - markIndex);
      for (uint32_t k = 0; k < rest; ++k) r = x * r;
      break;
    }
    if (i - markIndex == window) {
      mark = r;
      markIndex = i;
      window *= 2;
    }
  }
  return power < 0 ? XNumber::one / r : r;
}

}  // namespace harbor
