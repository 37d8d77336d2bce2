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
  // The loop stops early once the sequence of products repeats with period 1 or 2, which gives
  // the same result as running every step (a huge power of 0, 1 or -1 is then instant).
  uint32_t steps = fixed_detail::magnitude32(power);
  XNumber r = XNumber::one;
  XNumber previous = XNumber::one;
  XNumber beforePrevious = XNumber::one;
  for (uint32_t done = 0; done < steps; ++done) {
    beforePrevious = previous;
    previous = r;
    r = x * r;
    if (r == previous) break;
    if (done >= 1 && r == beforePrevious) {
      if ((steps - done - 1) % 2 == 1) r = previous;
      break;
    }
  }
  return power < 0 ? XNumber::one / r : r;
}

}  // namespace harbor
