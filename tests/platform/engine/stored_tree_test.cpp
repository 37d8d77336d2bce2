/*
 * Checks the binary form of JSON trees in both directions, in memory and through files. A value is
 * a tag byte and a body: containers carry a four-byte count before their members, text a
 * variable-length size before its characters. Scalars live in the tree as text, and the encoder
 * picks a tag from that text, so reading back must give the same characters. The expected bytes
 * are written as hex, and encoded bytes are turned into hex again so a mismatch is readable.
 * Damaged input has to end in an empty result with an error text.
 */
#include "platform/engine/stored_tree.h"

#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

#include "platform/engine/file_layer.h"
#include "support/store_hex.h"
#include "support/temp_dir.h"

namespace harbor::engine {
namespace {

using testing::storeHex;
using testing::storeToHex;

// In the first case 02 opens an object, four bytes hold the count 1, and the key follows as length
// 3 and its letters without a tag. The value does have one: 03 for text, then length 4 and the
// characters.
TEST(StoredTree, WritesTheDocumentedExamplesByteForByte) {
  JsonNode md5 = JsonNode::object();
  md5.set("md5", "0A1B");
  struct Case {
    const char* name;
    JsonNode tree;
    const char* hex;
  } cases[] = {
      {"one member", md5, "02 01 00 00 00 03 6D 64 35 03 04 30 41 31 42"},
      {"empty object", JsonNode::object(), "02 00 00 00 00"},
      {"empty array", JsonNode::array(), "01 00 00 00 00"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(storeToHex(StoredTree::encode(c.tree)), storeToHex(storeHex(c.hex)));
    auto back = StoredTree::decode(storeHex(c.hex));
    ASSERT_TRUE(back);
    EXPECT_EQ(back->dump(), c.tree.dump());
  }
}

// A text gets a number tag only if that number, written back, gives the same characters. So "007",
// "+12" and "12.0" stay Text, as does "1e-05", whose written form is "1E-05". "-0" cannot be Int,
// which would lose the sign. Int ends at 2147483647; one more needs Double, since Float would not
// give all ten digits back.
TEST(StoredTree, ScalarTagFollowsTheWriteBackRule) {
  struct Case {
    const char* text;
    StoredTree::Tag tag;
  } cases[] = {
      {"7", StoredTree::Int},          {"-12", StoredTree::Int},       {"7.5", StoredTree::Float},
      {"007", StoredTree::Text},       {"abc", StoredTree::Text},      {"true", StoredTree::Bool},
      {"false", StoredTree::Bool},     {"-0", StoredTree::Float},      {"2147483648", StoredTree::Double},
      {"1e5", StoredTree::Text},       {"+12", StoredTree::Text},      {"12.0", StoredTree::Text},
      {"0.1", StoredTree::Float},      {"0.30000000000000004", StoredTree::Double},
      {"", StoredTree::Text},          {"inf", StoredTree::Text},      {"True", StoredTree::Text},
      {"2147483647", StoredTree::Int}, {"-2147483648", StoredTree::Int}, {" 7", StoredTree::Text},
      {"100000", StoredTree::Int},     {"1E+15", StoredTree::Float},   {"1E-05", StoredTree::Float},
      {"0.0001", StoredTree::Float},   {"1e-05", StoredTree::Text},    {"1E+300", StoredTree::Double},
      {"123456789012", StoredTree::Double}, {"-1.5", StoredTree::Float}, {"2.1474836E+09", StoredTree::Float},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(StoredTree::scalarTag(c.text), c.tag);
    // Every scalar reads back as the very same text.
    JsonNode array = JsonNode::array();
    array.add(JsonNode(c.text));
    std::string bytes = StoredTree::encode(array);
    // The array's own tag and its four count bytes take indexes 0 to 4, so the tag of the first
    // element is at 5.
    EXPECT_EQ(static_cast<uint8_t>(bytes[5]), c.tag);
    auto back = StoredTree::decode(bytes);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->at(0).text(), c.text);
  }
}

TEST(StoredTree, ScalarBodiesAreLittleEndian) {
  JsonNode a = JsonNode::array();
  a.add(JsonNode("7"));
  a.add(JsonNode("7.5"));
  a.add(JsonNode("2147483648"));
  a.add(JsonNode(true));
  // Low bytes come first in the count and in all the number bodies: 7.5 is 40F00000 as a float and
  // is stored as 00 00 F0 40. The bool body is a single byte.
  EXPECT_EQ(storeToHex(StoredTree::encode(a)),
            storeToHex(storeHex("01 04 00 00 00  04 07 00 00 00  07 00 00 F0 40"
                                "  05 00 00 00 00 00 00 E0 41  06 01")));
}

TEST(StoredTree, LongStringLengthIsVariableLength) {
  std::string text(200, 'x');
  std::string bytes = StoredTree::encode(JsonNode(text));
  // Seven bits go into a byte, the lowest first, and the top bit says more follow: 200 is 72 +
  // 128, so 72 with the top bit set is C8, then 01.
  EXPECT_EQ(storeToHex(bytes.substr(0, 3)), "03 C8 01");
  EXPECT_EQ(StoredTree::decode(bytes)->text(), text);
}

TEST(StoredTree, ReadingKeepsMemberOrderAndLetsALaterKeyReplace) {
  // {"b": 1, "a": 2, "b": 3}
  std::string bytes = storeHex("02 03 00 00 00 01 62 04 01 00 00 00 01 61 04 02 00 00 00 01 62 04 03 00 00 00");
  auto tree = StoredTree::decode(bytes);
  ASSERT_TRUE(tree);
  // The stored count is 3 but two members remain: the second b overwrites the value in place, so b
  // keeps its position ahead of a.
  EXPECT_EQ(tree->dump(), R"({"b":3,"a":2})");
}

TEST(StoredTree, BytesAfterTheRootAreIgnored) {
  // A count of 0 completes the root after five bytes, and the three that follow are not looked at.
  auto tree = StoredTree::decode(storeHex("01 00 00 00 00 FF FF 02"));
  ASSERT_TRUE(tree);
  EXPECT_TRUE(tree->isArray());
}

TEST(StoredTree, EveryTruncationFailsCleanly) {
  // The tree mixes text, Int, Float, Double, Bool, nested containers and a two-byte text length,
  // so the cuts below fall inside each of these bodies.
  JsonNode rec = JsonNode::object();
  rec.set("name", "ui_main.9");
  rec.set("type", 2);
  rec.set("ver", "7.5");
  rec.set("md5", std::string(200, 'A'));
  JsonNode nested = JsonNode::array();
  nested.add(rec);
  nested.add(JsonNode("2147483648"));
  nested.add(JsonNode(false));
  JsonNode root = JsonNode::object();
  root.set("list", nested);
  std::string bytes = StoredTree::encode(root);
  // The whole input must decode first; otherwise the failures below would prove nothing about the
  // cuts.
  ASSERT_TRUE(StoredTree::decode(bytes));
  for (size_t n = 0; n < bytes.size(); ++n) {
    SCOPED_TRACE(n);
    std::string error;
    EXPECT_FALSE(StoredTree::decode(std::string_view(bytes).substr(0, n), &error));
    EXPECT_FALSE(error.empty());
  }
}

TEST(StoredTree, RefusesBadInput) {
  // Counts are signed, so four FF bytes are -1. A count of 2147483647 with two bytes left must be
  // refused by comparing it with what remains, before it is used to reserve room. 7B is the "{" of
  // JSON text, reported as tag 123. The last case never clears the top bit within five length
  // bytes.
  struct Case {
    const char* name;
    const char* hex;
    const char* error;
  } cases[] = {
      {"unknown tag", "09", "Error deserializing JSON. Unknown tag: 9"},
      {"JSON text", "7B 7D", "Error deserializing JSON. Unknown tag: 123"},
      {"zero tag", "00", "Error deserializing JSON. Unknown tag: 0"},
      {"negative count", "01 FF FF FF FF", "negative count"},
      {"count past the end", "01 FF FF FF 7F 06 01", "past the end"},
      {"string length past the end", "03 05 61", "truncated"},
      {"overlong length number", "03 FF FF FF FF FF 01", "too long"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string error;
    EXPECT_FALSE(StoredTree::decode(storeHex(c.hex), &error));
    EXPECT_NE(error.find(c.error), std::string::npos) << error;
  }
}

TEST(StoredTree, DeepNestingIsRefusedNotOverflowed) {
  std::string bytes;
  // Each five-byte piece is an array whose one element is the next piece. The innermost lacks its
  // element, but the depth limit has to strike long before that, so the error speaks of nesting
  // and not of truncation.
  for (int i = 0; i < 100000; ++i) bytes += storeHex("01 01 00 00 00");
  std::string error;
  EXPECT_FALSE(StoredTree::decode(bytes, &error));
  EXPECT_NE(error.find("nesting"), std::string::npos);
}

TEST(StoredTree, SaveReplacesTheFileThroughATemporaryOne) {
  testing::TempDir dir;
  // Nothing here creates the config folder; Save has to do it.
  auto path = dir.path() / "config" / "force.conf";
  JsonNode big = JsonNode::object();
  big.set("md5", std::string(1000, 'B'));
  ASSERT_TRUE(StoredTree::Save(big, path));
  JsonNode small = JsonNode::object();
  small.set("md5", "0A1B");
  ASSERT_TRUE(StoredTree::Save(small, path));
  // Tag 1, count 4, key 1 + 3, value tag 1, value 1 + 4, which makes 15.
  EXPECT_EQ(std::filesystem::file_size(path), 15u);  // no bytes of the older, longer file remain
  EXPECT_FALSE(std::filesystem::exists(path.string() + std::string(FileLayer::kTempSuffix)));
  auto back = StoredTree::Load(path);
  ASSERT_TRUE(back);
  EXPECT_EQ(back->get("md5").text(), "0A1B");

  std::string error;
  EXPECT_FALSE(StoredTree::Load(dir.path() / "missing.conf", &error));
  EXPECT_FALSE(error.empty());
}

}  // namespace
}  // namespace harbor::engine
