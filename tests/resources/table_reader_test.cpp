#include "resources/table_reader.h"

#include <gtest/gtest.h>

#include "platform/engine/console_log.h"

namespace harbor {
namespace {

std::string lengthPrefixed(uint16_t n, const std::string& body) {
  return std::string{static_cast<char>(n >> 8), static_cast<char>(n & 0xFF)} + body;
}

TEST(TableReader, StringsReadAsTheByteCodecReadsThem) {
  engine::LogCapture log;
  struct Case {
    const char* name;
    std::string bytes;
    std::string text;
  } cases[] = {
      {"empty", lengthPrefixed(0, ""), ""},
      {"plain", lengthPrefixed(3, "abc"), "abc"},
      {"malformed UTF-8", lengthPrefixed(3, "a\xFF" "b"), "a\xEF\xBF\xBD" "b"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TableReader r(c.bytes);
    EXPECT_EQ(r.readString(), c.text);
    EXPECT_EQ(r.remaining(), 0u);
  }

  // The 16-bit length is signed: 0x8000 and above cannot be read, however many bytes follow.
  std::string negative = lengthPrefixed(0x8000, std::string(0x8000, 'x'));
  EXPECT_THROW(TableReader(negative).readString(), TableError);
  EXPECT_THROW(TableReader(negative).skipString(), TableError);
  EXPECT_EQ(log.count(engine::LogType::Error), 0u);

  // The longest readable string is reported once and read on.
  std::string longest(32767, 'y');
  EXPECT_EQ(TableReader(lengthPrefixed(32767, longest)).readString(), longest);
  EXPECT_TRUE(log.contains("ReadString len>=short.MaxValue len=32767"));
}

}  // namespace
}  // namespace harbor
