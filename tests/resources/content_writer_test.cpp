// The writers against layouts written out by hand from the formats.
#include "resources/content_writer.h"

#include <gtest/gtest.h>

#include "resources/build_in_list.h"
#include "resources/build_in_name_map.h"
#include "resources/table_reader.h"
#include "support/store_hex.h"

namespace harbor {
namespace {

using testing::storeHex;
using testing::storeToHex;

// Pins the exact bytes, which a round trip could not do, because a writer and reader sharing a
// mistake would still agree. Counts take four bytes and strings a two-byte length, high byte
// first: ui becomes 00 02 75 69, and the offset 258 becomes 00 00 01 02.
TEST(ContentWriter, TablesMatchHandWrittenLayouts) {
  struct Case {
    const char* name;
    std::string bytes;
    const char* hex;
  } cases[] = {
      {"language table", content::LanguageTable({"ui"}, {"en", "fr"}),
       "00 00 00 01 00 02 75 69  00 00 00 02 00 02 65 6E 00 02 66 72"},
      {"language pack", content::LanguageTable({"ui"}, {}, false), "00 00 00 01 00 02 75 69"},
      {"name map", content::NameMap({{"a", "bc"}}), "00 00 00 01 00 01 61 00 02 62 63"},
      {"built-in list", content::BuildInList("c.bin", "rv", {{"x", "M"}}, {{"y.9", "N"}}, {258}),
       "00 05 63 2E 62 69 6E 00 02 72 76  00 00 00 01 00 01 78 00 01 4D"
       "  00 00 00 01 00 03 79 2E 39 00 01 4E 00 00 01 02"},
      {"review configuration", content::ReviewConfig("r", std::string("DL"), {{"a", {"b"}}}, {{"t", "xyz"}}, {{"k", 7}}),
       "00 01 72  00 00 00 02 44 4C  00 00 00 01 00 01 61 00 01 00 01 62"
       "  00 00 00 01 00 01 74 00 00 00 03 78 79 7A  00 00 00 01 00 01 6B 00 00 00 07"},
      {"review configuration without assembly", content::ReviewConfig("r", std::nullopt, {}, {}, {}),
       "00 01 72 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Turning the expected hex into bytes and back evens out its spacing, so the double spaces
    // between fields do not matter.
    EXPECT_EQ(storeToHex(c.bytes), storeToHex(storeHex(c.hex)));
  }
}

TEST(ContentWriter, BuiltInListAndNameMapReadBack) {
  std::string list = content::BuildInList("c.bin", "rv", {{"x", "M"}}, {{"y.9", "N"}, {"z.9", "O"}}, {0, 77});
  BuildInList parsed = BuildInList::Parse(list);
  EXPECT_EQ(parsed.containerFile, "c.bin");
  EXPECT_EQ(parsed.reviewConfigName, "rv");
  ASSERT_EQ(parsed.offsetList.size(), 2u);
  // Offsets are matched to bundles by position, so z.9, the second bundle, gets 77; x from the
  // other list takes none.
  EXPECT_EQ(parsed.offsetList[1].offset, 77);
  EXPECT_EQ(parsed.Write(), list);
  for (size_t n = 0; n < list.size(); ++n) {
    SCOPED_TRACE(n);
    EXPECT_THROW(BuildInList::Parse(list.substr(0, n)), TableError);
  }
  std::map<std::string, std::string> map;
  BuildInNameMap::Parse(content::NameMap({{"a", "1"}, {"b", "2"}, {"a", "3"}}), map);
  // The name a occurs twice, and the later value, 3, replaces 1.
  EXPECT_EQ(map, (std::map<std::string, std::string>{{"a", "3"}, {"b", "2"}}));
}

TEST(ContentWriter, ContainerOffsetsPointAtEachImage) {
  // Each offset is the total size of the images before it: 0, then 4, then 4 + 2 = 6. The empty
  // c.9 still gets an entry, which points at the end of the container.
  content::Container c = content::BuildContainer({{"a.9", "AAAA"}, {"b.9", "BB"}, {"c.9", ""}});
  EXPECT_EQ(c.bytes, "AAAABB");
  EXPECT_EQ(c.offsets, (std::vector<std::pair<std::string, int32_t>>{{"a.9", 0}, {"b.9", 4}, {"c.9", 6}}));
}

}  // namespace
}  // namespace harbor
