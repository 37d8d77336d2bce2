#include "sdk/orvex_encoding.h"

#include <gtest/gtest.h>

#include "platform/engine/console_log.h"

namespace harbor::sdk {
namespace {

TEST(CompactMapEncoding, GoldenLiterals) {
  struct Case {
    const char* name;
    TextMap map;
    const char* encoded;
  };
  const Case cases[] = {
      {"empty", {}, "{}"},
      {"two in insertion order", {{"MARKET_ALL", "true"}, {"MARKET_PAY_SUCCESS", "false"}},
       R"({"MARKET_ALL":"true", "MARKET_PAY_SUCCESS":"false"})"},
      {"insertion order, not sorted", {{"b", "1"}, {"a", "2"}}, R"({"b":"1", "a":"2"})"},
      {"quote and backslash", {{"k\"", "a\\b"}}, R"({"k\"":"a\\b"})"},
      {"control escapes", {{"c", "\b\f\n\r\t"}}, R"({"c":"\b\f\n\r\t"})"},
      {"other controls and DEL", {{"c", std::string("\x01\x1f\x7f", 3)}}, R"({"c":"\u0001\u001f\u007f"})"},
      {"printable ASCII as is", {{"p", " ~/<>&'"}}, R"({"p":" ~/<>&'"})"},
      {"e acute", {{"e", "é"}}, R"({"e":"\u00e9"})"},
      {"CJK", {{"z", "中"}}, R"({"z":"\u4e2d"})"},
      {"astral as a surrogate pair", {{"s", "\xF0\x9F\x98\x80"}}, R"({"s":"\ud83d\ude00"})"},
      {"malformed UTF-8", {{"m", "a\xC3(\xFF"}}, R"({"m":"a\ufffd(\ufffd"})"},
      {"truncated sequence", {{"t", "\xE4\xB8"}}, R"({"t":"\ufffd\ufffd"})"},
      {"overlong and surrogate", {{"o", "\xC0\xAF\xED\xA0\x80"}}, R"({"o":"\ufffd\ufffd\ufffd\ufffd\ufffd"})"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(encodeCompactMap(c.map), c.encoded);
  }
  EXPECT_EQ(encodeOptionalMap(std::nullopt), "");
  EXPECT_EQ(encodeOptionalMap(TextMap{}), "{}");
}

TEST(CompactMapEncoding, ALaterSetKeepsTheKeysFirstPlace) {
  TextMap map{{"a", "1"}, {"b", "2"}};
  map.set("a", "3");
  EXPECT_EQ(encodeCompactMap(map), R"({"a":"3", "b":"2"})");
}

TEST(MessageReading, MembersReadAsText) {
  auto o = parseMessageObject("m", R"({"s":"x","n":1.50,"t":true,"z":null,"o":{"a": [1, "b"]},"e":""})");
  ASSERT_TRUE(o);
  struct Case {
    const char* key;
    const char* text;
  };
  const Case cases[] = {{"s", "x"},    {"n", "1.50"}, {"t", "true"},        {"z", "null"},
                        {"o", R"({"a":[1,"b"]})"}, {"e", ""},     {"absent", ""}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    EXPECT_EQ(memberText(*o, c.key), c.text);
  }
}

TEST(MessageReading, NoObjectLogsTheMethodAndReasonButNotTheText) {
  engine::LogCapture log;
  for (const char* text : {"[\"secret\"]", "secret", "", "{\"a\":\"secret", "\"secret\""}) {
    SCOPED_TRACE(text);
    log.clear();
    EXPECT_FALSE(parseMessageObject("onLoginSuccess", text));
    ASSERT_EQ(log.count(engine::LogType::Error), 1u);
    EXPECT_TRUE(log.contains("onLoginSuccess"));
    EXPECT_FALSE(log.contains("secret"));
  }
}

}  // namespace
}  // namespace harbor::sdk
