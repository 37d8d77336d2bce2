/*
 * Checks a table that maps names to assets and is walked in slot order. A freed slot goes to the
 * next new name, a repeated insert replaces the asset where it stands, and erase takes the
 * expected asset pointer so that a stale owner cannot remove its replacement. Verify must hold
 * after the changes, first in scripted cases and then through a long pseudo-random run.
 */
#include "resources/asset_table.h"

#include <gtest/gtest.h>

#include <map>
#include <random>
#include <string>
#include <vector>

namespace harbor {
namespace {

std::vector<std::string> walk(const AssetTable& table) {
  std::vector<std::string> names;
  for (const auto& [name, asset] : table) names.push_back(name);
  return names;
}

std::shared_ptr<GameAsset> asset() { return std::make_shared<GameAsset>(); }

TEST(AssetTable, NewEntriesTakeTheLatestFreedSlot) {
  struct Op {
    char kind;  // '+' insert, '-' erase
    std::string name;
  };
  struct Case {
    const char* name;
    std::vector<Op> ops;
    std::vector<std::string> order;
  };
  // In the case "latest freed first", a, b and c fill slots 0, 1 and 2. Erasing a and then c frees
  // 0 and then 2, so d takes 2, e takes 0, and the walk gives e, b, d.
  const Case cases[] = {
      {"insertion order", {{'+', "a"}, {'+', "b"}, {'+', "c"}}, {"a", "b", "c"}},
      {"a freed slot is reused", {{'+', "a"}, {'+', "b"}, {'+', "c"}, {'-', "a"}, {'+', "d"}}, {"d", "b", "c"}},
      {"latest freed first",
       {{'+', "a"}, {'+', "b"}, {'+', "c"}, {'-', "a"}, {'-', "c"}, {'+', "d"}, {'+', "e"}},
       {"e", "b", "d"}},
      {"reinsert replaces in place", {{'+', "a"}, {'+', "b"}, {'+', "a"}}, {"a", "b"}},
      {"everything erased", {{'+', "a"}, {'-', "a"}}, {}},
      {"erasing a missing name changes nothing", {{'+', "a"}, {'-', "x"}}, {"a"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    AssetTable table;
    std::map<std::string, std::shared_ptr<GameAsset>> held;
    for (const Op& op : c.ops) {
      if (op.kind == '+') {
        held[op.name] = asset();
        table.insert(op.name, held[op.name]);
      } else {
        // A name that was never inserted passes null, and erase must then leave the table as it
        // was.
        table.erase(op.name, held.count(op.name) ? held[op.name].get() : nullptr);
      }
      ASSERT_TRUE(table.Verify());
    }
    EXPECT_EQ(walk(table), c.order);
    EXPECT_EQ(table.size(), c.order.size());
  }
}

TEST(AssetTable, EraseOnlyRemovesTheAssetItStillHolds) {
  AssetTable table;
  auto first = asset();
  auto second = asset();
  table.insert("a", first);
  table.insert("a", second);  // a cascade replaced it
  EXPECT_FALSE(table.erase("a", first.get()));
  ASSERT_TRUE(table.Verify());
  EXPECT_EQ(table.find("a"), second.get());
  EXPECT_TRUE(table.erase("a", second.get()));
  ASSERT_TRUE(table.Verify());
  EXPECT_FALSE(table.contains("a"));
}

TEST(AssetTable, StaysConsistentThroughManyChanges) {
  AssetTable table;
  std::map<std::string, std::shared_ptr<GameAsset>> held;
  // The fixed seed repeats the same sequence on each run. With only 64 names, inserts often hit a
  // held name, so replacement is exercised as well as slot reuse.
  std::mt19937 rng(11);
  for (int i = 0; i < 2000; ++i) {
    std::string name = "n" + std::to_string(rng() % 64);
    if (rng() % 3 == 0 && held.count(name)) {
      EXPECT_TRUE(table.erase(name, held[name].get()));
      held.erase(name);
    } else {
      held[name] = asset();
      table.insert(name, held[name]);
    }
    ASSERT_TRUE(table.Verify()) << "change " << i;
    ASSERT_EQ(table.size(), held.size());
  }
  table.clear();
  EXPECT_TRUE(table.Verify());
  EXPECT_EQ(table.size(), 0u);
}

}  // namespace
}  // namespace harbor
