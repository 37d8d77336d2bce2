#include "startup/url_path.h"

#include <gtest/gtest.h>

namespace harbor {
namespace {

TEST(UrlPath, EncodesEachSegmentAndKeepsTheSlashes) {
  struct Case {
    const char* name;
    std::string in;
    const char* out;
  } cases[] = {
      {"unreserved unchanged", "Az09-._~", "Az09-._~"},
      {"segments kept", "english/ui/main.9", "english/ui/main.9"},
      {"space and query bytes", "a b?c=d&e#f", "a%20b%3Fc%3Dd%26e%23f"},
      {"percent itself", "100%", "100%25"},
      {"braces cannot become placeholders", "{0}", "%7B0%7D"},
      {"UTF-8 bytes", "玩家", "%E7%8E%A9%E5%AE%B6"},
      {"control and NUL", std::string("a\n\0b", 4), "a%0A%00b"},
      {"backslash", "a\\b", "a%5Cb"},
      {"empty", "", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(EncodeUrlPath(c.in), c.out);
  }
}

}  // namespace
}  // namespace harbor
