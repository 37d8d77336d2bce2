#pragma once
// Integer helpers of the fixed-point family: two's-complement wrap-around without signed
// overflow, saturating float conversions, and locale-free number text. Pure; any thread.

#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <string_view>

namespace harbor::fixed_detail {

// Sums, differences, products and left shifts that wrap like the hardware does. Signed overflow
// is undefined in C++, so every wrapping operation goes through the unsigned type; the
// conversion back is modular since C++20.
constexpr int32_t add32(int32_t a, int32_t b) { return static_cast<int32_t>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b)); }
constexpr int32_t sub32(int32_t a, int32_t b) { return static_cast<int32_t>(static_cast<uint32_t>(a) - static_cast<uint32_t>(b)); }
constexpr int32_t mul32(int32_t a, int32_t b) { return static_cast<int32_t>(static_cast<uint32_t>(a) * static_cast<uint32_t>(b)); }
constexpr int32_t neg32(int32_t a) { return static_cast<int32_t>(0u - static_cast<uint32_t>(a)); }
constexpr int32_t shl32(int32_t a, int n) { return static_cast<int32_t>(static_cast<uint32_t>(a) << n); }

constexpr int64_t add64(int64_t a, int64_t b) { return static_cast<int64_t>(static_cast<uint64_t>(a) + static_cast<uint64_t>(b)); }
constexpr int64_t sub64(int64_t a, int64_t b) { return static_cast<int64_t>(static_cast<uint64_t>(a) - static_cast<uint64_t>(b)); }
constexpr int64_t mul64(int64_t a, int64_t b) { return static_cast<int64_t>(static_cast<uint64_t>(a) * static_cast<uint64_t>(b)); }
constexpr int64_t neg64(int64_t a) { return static_cast<int64_t>(0u - static_cast<uint64_t>(a)); }
constexpr int64_t shl64(int64_t a, int n) { return static_cast<int64_t>(static_cast<uint64_t>(a) << n); }

constexpr int32_t low32(int64_t v) { return static_cast<int32_t>(v); }

// |a| without the overflow of the minimum value: the magnitude as an unsigned number.
constexpr uint32_t magnitude32(int32_t a) { return a < 0 ? 0u - static_cast<uint32_t>(a) : static_cast<uint32_t>(a); }
constexpr uint64_t magnitude64(int64_t a) { return a < 0 ? 0u - static_cast<uint64_t>(a) : static_cast<uint64_t>(a); }

// Truncating division and remainder that cannot trap: MIN / -1 wraps to MIN, MIN % -1 is 0.
// Callers handle a zero divisor themselves.
constexpr int64_t div64(int64_t a, int64_t b) { return b == -1 ? neg64(a) : a / b; }
constexpr int64_t rem64(int64_t a, int64_t b) { return b == -1 ? 0 : a % b; }
constexpr int32_t rem32(int32_t a, int32_t b) { return b == -1 ? 0 : a % b; }

// Truncation toward zero that saturates at the limits of the target; NaN gives 0.
constexpr int32_t saturateToInt32(double v) {
  if (v != v) return 0;
  if (v >= 2147483647.0) return std::numeric_limits<int32_t>::max();
  if (v <= -2147483648.0) return std::numeric_limits<int32_t>::min();
  return static_cast<int32_t>(v);
}
constexpr int64_t saturateToInt64(double v) {
  if (v != v) return 0;
  if (v >= 9223372036854775807.0) return std::numeric_limits<int64_t>::max();
  if (v <= -9223372036854775808.0) return std::numeric_limits<int64_t>::min();
  return static_cast<int64_t>(v);
}

// A fixed-point raw value scaled down by 2^fractionBits, as the sum of its floor part and its
// fraction: exactly the double the scripts see.
inline double rawToDouble(int64_t raw, int fractionBits) {
  const int64_t mask = (int64_t{1} << fractionBits) - 1;
  return static_cast<double>(raw >> fractionBits) +
         static_cast<double>(raw & mask) * std::ldexp(1.0, -fractionBits);
}

// Blank characters that the number parsers skip (ASCII white space).
constexpr bool isBlank(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }
std::string_view trim(std::string_view text);

// Decimal integer text as the platform's integer parser reads it: blanks around, one optional
// sign, at least one digit, no overflow of the target type.
std::optional<int32_t> parseInt32(std::string_view text);
std::optional<int64_t> parseInt64(std::string_view text);

// Formats v by a numeric format string: "" / "G" / "R" (shortest round-trip text), "F<n>"
// (fixed, n decimals, 2 by default), "N<n>" (fixed with "," grouping), "E<n>" (scientific,
// 6 by default) in either case, or a custom pattern of '0', '#', ',' and one '.'.
// Halves round away from zero; the decimal point is always '.'. Throws std::invalid_argument
// for a format it cannot read. With `single`, v is a float and the shortest text is the
// shortest that reads back as that float.
std::string formatNumber(double v, std::string_view format, bool single = false);

// Decimal text of a 128-bit signed integer ("-" prefixed when negative).
std::string toDecimal(__int128 v);

}  // namespace harbor::fixed_detail
