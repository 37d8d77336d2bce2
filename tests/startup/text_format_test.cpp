#include "startup/text_format.h"

#include <gtest/gtest.h>

namespace harbor {
namespace {

TEST(FormatText, ReplacesInRangePlaceholdersAndLeavesEverythingElse) {
  struct Case {
    const char* name;
    const char* pattern;
    std::vector<std::string> args;
    const char* expected;
  } cases[] = {
      {"plain", "no placeholders", {"x"}, "no placeholders"},
      {"two", "{1} of {0}", {"a", "b"}, "b of a"},
      {"repeated", "{0}{0}", {"x"}, "xx"},
      {"out of range", "v{5}", {"a"}, "v{5}"},
      {"no args", "{0}", {}, "{0}"},
      {"format suffix", "{0:F1}", {"a"}, "{0:F1}"},
      {"stray open", "a{b", {"x"}, "a{b"},
      {"stray close", "a}b", {"x"}, "a}b"},
      {"unclosed", "{0", {"x"}, "{0"},
      {"empty braces", "{}", {"x"}, "{}"},
      {"escapes", "{{0}} and }}", {"x"}, "{0} and }"},
      {"huge index", "{99999999999999999999999}", {"x"}, "{99999999999999999999999}"},
      {"braces in args are not read again", "{0}/{1}", {"{1}", "{{"}, "{1}/{{"},
      {"trailing brace", "{0}}", {"x"}, "x}"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(FormatText(c.pattern, c.args), c.expected);
  }
}

TEST(FormatText, TwoPassesReachTheEscapedPlaceholder) {
  // Address lists are formatted first with the channel id, later per file with a version.
  const std::string once = FormatText("http://cdn/{0}/res_{{0}}/", {"ch{1}"});
  EXPECT_EQ(once, "http://cdn/ch{1}/res_{0}/");
  EXPECT_EQ(FormatText(once, {"7"}), "http://cdn/ch{1}/res_7/");
}

}  // namespace
}  // namespace harbor
