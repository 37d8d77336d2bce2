#pragma once
// Dotted version texts ("1.10.2"): comparison part by part and the integer sum of the parts.
// Any thread; pure functions that never throw.

#include <cstdint>
#include <string_view>

namespace harbor {

class VersionCompare {
 public:
  // 1 when v1 is higher, -1 when lower, 0 when equal. Empty texts: both 0, only v2 1, only v1
  // -1. Otherwise the parts both texts have are compared as 32-bit integers (a part that does
  // not parse as one, overflowing parts included, counts as 0); "1.2" equals "1.2.5".
  static int CompareVersion(std::string_view v1, std::string_view v2);
  // The sum of the parts that parse as 32-bit integers, summed in 64 bits and clamped to the
  // 32-bit range; "" gives 0.
  static std::int32_t ConvertToIntVersion(std::string_view ver);
};

}  // namespace harbor
