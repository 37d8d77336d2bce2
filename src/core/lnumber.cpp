#include "core/lnumber.h"

#include "platform/engine/console_log.h"

namespace harbor {
namespace {

constexpr __int128 kInt64Max = INT64_MAX;
constexpr __int128 kInt64Min = INT64_MIN;

// A wide result strictly inside (-2^63, 2^63 - 1) stands; anything else, both limits included,
// saturates by the operands' signs and logs the wide value.
int64_t saturate(__int128 w, int64_t a, int64_t b, const char* what) {
  if (w > kInt64Min && w < kInt64Max) return static_cast<int64_t>(w);
  engine::ConsoleLog::error(std::string(what) + fixed_detail::toDecimal(w));
  return ((a > 0 && b > 0) || (a < 0 && b < 0)) ? INT64_MAX : INT64_MIN;
}

}  // namespace

int64_t LNumber::multiplyWide(int64_t a, int64_t b) {
  const __int128 w = (static_cast<__int128>(a) * b + 8192) >> FRACTION_BITS;
  return saturate(w, a, b, "LNumber*已越界>");
}

int64_t LNumber::divideWide(int64_t a, int64_t b) {
  if (a == 0 || b == 0) return 0;
  const __int128 w = ((static_cast<__int128>(a) * 32768) / b + (b < 0 ? -1 : 1)) >> 1;
  return saturate(w, a, b, "LNumber/已越界>");
}

std::string LNumber::ToString() const { return ToString("f4"); }
std::string LNumber::ToString(std::string_view format) const { return fixed_detail::formatNumber(static_cast<double>(*this), format); }

}  // namespace harbor
