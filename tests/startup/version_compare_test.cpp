#include "startup/version_compare.h"

#include <gtest/gtest.h>

namespace harbor {
namespace {

TEST(VersionCompare, ComparesCommonPartsAsIntegers) {
  struct Case {
    const char* v1;
    const char* v2;
    int expected;
  } cases[] = {
      {"", "", 0},
      {"1", "", 1},
      {"", "1", -1},
      {"1.10", "1.9", 1},
      {"1.9", "1.10", -1},
      {"1.2", "1.2.0.1", 0},
      {"1.2", "1.2.5", 0},
      {"2", "10", -1},
      {"1.x", "1.0", 0},            // a part that does not parse counts as 0
      {"1.99999999999", "1.0", 0},  // an overflowing part does not parse
      {"1.2147483647", "1.2147483646", 1},
      {"-1", "0", -1},
      {"1..2", "1.0.1", 1},
      {" 3 ", "2", 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.v1) + " vs " + c.v2);
    EXPECT_EQ(VersionCompare::CompareVersion(c.v1, c.v2), c.expected);
  }
}

TEST(VersionCompare, ConvertSumsParsingPartsIn64BitsAndClamps) {
  struct Case {
    const char* ver;
    std::int32_t expected;
  } cases[] = {
      {"", 0},
      {"1.2.3", 6},
      {"7", 7},
      {"1.a.3", 4},
      {"2147483647.1", 2147483647},  // the 32-bit sum would wrap
      {"2147483647.2147483647", 2147483647},
      {"-2147483648.-1", -2147483648},
      {"99999999999.5", 5},  // an overflowing part does not parse
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.ver);
    EXPECT_EQ(VersionCompare::ConvertToIntVersion(c.ver), c.expected);
  }
}

}  // namespace
}  // namespace harbor
