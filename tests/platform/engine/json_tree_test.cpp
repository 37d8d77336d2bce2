/*
 * Parses small JSON texts and checks what JsonNode keeps and how it converts. Numbers are held as
 * their literal text, so they are written back unchanged, and conversion happens when a value is
 * read. Objects keep member order through duplicates, removals and later additions.
 */
#include "platform/engine/json_tree.h"

#include <gtest/gtest.h>

namespace harbor::engine {
namespace {

TEST(JsonTree, ParseKeepsNumberLiteralsAndMemberOrder) {
  auto tree = JsonNode::parse(R"({"z": 1.10, "a": [1, -2, 3e2, 18446744073709551615], "m": {"k": "v"}, "n": null})");
  ASSERT_TRUE(tree);
  EXPECT_EQ(tree->keys(), (std::vector<std::string>{"z", "a", "m", "n"}));
  EXPECT_EQ(tree->get("z").text(), "1.10");
  EXPECT_EQ(tree->get("a").at(2).text(), "3e2");
  // This is the largest unsigned 64-bit value; a trip through double would round it.
  EXPECT_EQ(tree->get("a").at(3).text(), "18446744073709551615");
  EXPECT_EQ(tree->dump(), R"({"z":1.10,"a":[1,-2,3e2,18446744073709551615],"m":{"k":"v"},"n":null})");
}

TEST(JsonTree, LaterDuplicateKeyReplacesInPlace) {
  auto tree = JsonNode::parse(R"({"a": 1, "b": 2, "a": 3})");
  ASSERT_TRUE(tree);
  // The key keeps its first position and takes the last value.
  EXPECT_EQ(tree->dump(), R"({"a":3,"b":2})");
}

TEST(JsonTree, ReadingConversions) {
  auto tree = JsonNode::parse(R"({"i": 42, "s": "17", "d": "2.5", "neg": -7.9, "t": true, "f": "false",
                                  "word": "yes", "empty": "", "zero": 0})");
  ASSERT_TRUE(tree);
  // Integers are cut toward zero, so "2.5" gives 2 and -7.9 gives -7, and booleans read as 0.
  // asBool goes by the text: "false", the empty string and a missing key are false, while the
  // number 0 is true.
  struct Case {
    const char* key;
    int asInt;
    double asDouble;
    bool asBool;
  } cases[] = {
      {"i", 42, 42.0, true},     {"s", 17, 17.0, true},   {"d", 2, 2.5, true},
      {"neg", -7, -7.9, true},   {"t", 0, 0.0, true},     {"f", 0, 0.0, false},
      {"word", 0, 0.0, true},    {"empty", 0, 0.0, false}, {"zero", 0, 0.0, true},
      {"missing", 0, 0.0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    EXPECT_EQ(tree->get(c.key).asInt(), c.asInt);
    EXPECT_DOUBLE_EQ(tree->get(c.key).asDouble(), c.asDouble);
    EXPECT_EQ(tree->get(c.key).asBool(), c.asBool);
  }
  EXPECT_EQ(tree->get("missing").asString(), "");
}

TEST(JsonTree, LargeObjectsFindMembersAfterRemovals) {
  JsonNode o = JsonNode::object();
  for (int i = 0; i < 100; ++i) o.set("k" + std::to_string(i), i);
  EXPECT_TRUE(o.remove("k10"));
  EXPECT_FALSE(o.remove("k10"));
  EXPECT_EQ(o.size(), 99u);
  EXPECT_FALSE(o.contains("k10"));
  EXPECT_EQ(o.get("k99").asInt(), 99);
  // "k11" stood right behind the removed member and "k99" at the end, so both have moved up one
  // place and a stale position would find the wrong member.
  EXPECT_EQ(o.get("k11").asInt(), 11);
  o["k10"] = JsonNode("back");
  EXPECT_EQ(o.keys().back(), "k10");
}

TEST(JsonTree, MalformedTextIsAnError) {
  // These cover empty input, an unclosed object, a missing value, a trailing comma, a cut-off
  // literal and extra text after a complete value.
  for (const char* text : {"", "{", R"({"a":})", "[1,]", "nul", R"({"a":1} x)"}) {
    SCOPED_TRACE(text);
    std::string error;
    EXPECT_FALSE(JsonNode::parse(text, &error));
    EXPECT_FALSE(error.empty());
  }
}

TEST(JsonTree, StringsAreEscapedWhenWritten) {
  JsonNode o = JsonNode::object();
  o.set("q\"k", "line\nbreak");
  EXPECT_EQ(o.dump(), R"({"q\"k":"line\nbreak"})");
  EXPECT_EQ(JsonNode::parse(o.dump())->get("q\"k").text(), "line\nbreak");
}

}  // namespace
}  // namespace harbor::engine
