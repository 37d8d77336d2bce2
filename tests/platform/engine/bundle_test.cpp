/*
 * Builds bundle images with BundleWriter, loads them back through Bundle from memory, from a file
 * offset, by direct parse or by polled async operation, and checks the resulting assets, refusals
 * and error texts. A fixed hex image pins the byte layout from outside, so a mistake shared by
 * writer and reader still shows. Loaded bundles and the async hold are process-wide state, so the
 * fixture clears both after each test.
 */
#include "platform/engine/bundle.h"

#include <gtest/gtest.h>

#include "platform/engine/bundle_writer.h"
#include "platform/engine/console_log.h"
#include "support/store_hex.h"
#include "support/temp_dir.h"

namespace harbor::engine {
namespace {

using testing::storeHex;
using testing::storeToHex;

// Written independently with Python's struct and zlib.crc32: bundle "ui", one text asset
// "hello" = "hi!".
const char* kGolden =
    "4842444c25000000010002007569010000000105"
    "0068656c6c6f03000000686921ac85dca5";

class BundleTest : public ::testing::Test {
 protected:
  void TearDown() override {
    // Names such as "ui" recur across the tests and a second load of a loaded bundle is refused,
    // so one left behind would fail a later test.
    for (auto& b : Bundle::AllLoaded()) b->Unload(true);
    // A test that left early while holding would otherwise stall the async loads of later ones.
    Bundle::HoldAsyncLoads(false);
  }
  LogCapture log;
  testing::TempDir dir;
};

TEST_F(BundleTest, WriterMatchesTheIndependentGolden) {
  EXPECT_EQ(storeToHex(BundleWriter("ui").addText("hello", "hi!").bytes()), storeToHex(storeHex(kGolden)));
  auto b = Bundle::LoadFromMemory(storeHex(kGolden));
  ASSERT_TRUE(b);
  EXPECT_EQ(b->name(), "ui");
  EXPECT_EQ(b->LoadAsset("hello")->text(), "hi!");
}

TEST_F(BundleTest, FileAtAnOffsetFindsItsOwnEnd) {
  std::string a = BundleWriter("a").addText("x", "1").bytes();
  std::string b = BundleWriter("b").addText("y", std::string(1000, 'z')).bytes();
  std::string c = BundleWriter("c").bytes();
  auto path = dir.write("container", a + b + c);
  // The offset is the summed size of the images before the wanted one: a.size() lands on b, which
  // must stop at its own end because c follows it directly.
  auto lb = Bundle::LoadFromFile(path, 0, a.size());
  ASSERT_TRUE(lb);
  EXPECT_EQ(lb->name(), "b");
  EXPECT_EQ(lb->LoadAsset("y")->bytes().size(), 1000u);
  auto lc = Bundle::LoadFromFile(path, 0, a.size() + b.size());
  ASSERT_TRUE(lc);
  EXPECT_TRUE(lc->GetAllAssetNames().empty());
  EXPECT_FALSE(Bundle::LoadFromFile(path, 0, 3));                // not at a bundle start
  EXPECT_FALSE(Bundle::LoadFromFile(path, 0, a.size() + b.size() + c.size()));  // at the end
  EXPECT_FALSE(Bundle::LoadFromFile(dir.path() / "missing"));
}

TEST_F(BundleTest, ASecondLoadOfALoadedBundleIsRefused) {
  std::string bytes = BundleWriter("ui").addText("t", "v").bytes();
  auto first = Bundle::LoadFromMemory(bytes);
  ASSERT_TRUE(first);
  EXPECT_FALSE(Bundle::LoadFromMemory(bytes));
  EXPECT_TRUE(log.contains("already loaded"));
  first->Unload(false);
  EXPECT_TRUE(Bundle::LoadFromMemory(bytes));
}

TEST_F(BundleTest, UnloadKeepsOrDestroysTakenAssets) {
  std::string bytes = BundleWriter("ui").addText("t", "v").bytes();
  for (bool all : {false, true}) {
    SCOPED_TRACE(all);
    auto b = Bundle::LoadFromMemory(bytes);
    ASSERT_TRUE(b);
    auto asset = b->LoadAsset("t");
    // The shared pointer keeps the text readable on both passes, so alive() is what tells them
    // apart. Unloading also frees the bundle for the second pass to load again.
    b->Unload(all);
    EXPECT_EQ(asset->alive(), !all);
    EXPECT_EQ(asset->text(), "v");
    EXPECT_FALSE(b->LoadAsset("t"));
  }
}

TEST_F(BundleTest, AssetsByNameAndType) {
  TemplateNode root;
  root.name = "Hero";
  root.components.push_back({"Mover", JsonNode::object()});
  root.components[0].fields.set("speed", JsonNode::number("1.50"));
  TemplateNode child;
  child.name = "Weapon";
  child.active = false;
  root.children.push_back(child);
  std::string bytes = BundleWriter("heroes").addTemplate(root).add(AssetType::Sprite, "Hero", "png").addText("a", "1").bytes();
  auto b = Bundle::LoadFromMemory(bytes);
  ASSERT_TRUE(b);
  auto t = std::dynamic_pointer_cast<SceneTemplate>(b->LoadAsset("Hero", AssetType::Template));
  ASSERT_TRUE(t);
  EXPECT_EQ(t->root().components[0].type, "Mover");
  EXPECT_EQ(t->root().components[0].fields.get("speed").text(), "1.50");
  EXPECT_FALSE(t->root().children[0].active);
  // The template and the sprite are both named "Hero", so the type decides which one is returned;
  // a type with no such name gives null.
  EXPECT_EQ(b->LoadAsset("Hero", AssetType::Sprite)->bytes(), "png");
  EXPECT_FALSE(b->LoadAsset("Hero", AssetType::Audio));
  EXPECT_EQ(b->LoadAllAssets().size(), 3u);
  EXPECT_EQ(b->LoadAllAssets(AssetType::Text).size(), 1u);
  EXPECT_EQ(b->LoadAsset("a"), b->LoadAsset("a"));  // one object per asset while it lives
}

TEST_F(BundleTest, AsyncLoadsCompleteOnTheSecondPollAndCanBeHeld) {
  auto path = dir.write("b.9", BundleWriter("b").addText("t", "v").bytes());
  auto op = Bundle::LoadFromFileAsync(path);
  op->priority = 2;
  EXPECT_FALSE(op->isDone());
  EXPECT_FALSE(Bundle::IsLoaded("b"));
  // One poll is already spent, so the next would finish the load. The hold makes it answer false,
  // and lifting the hold lets the following poll succeed.
  Bundle::HoldAsyncLoads(true);
  EXPECT_FALSE(op->isDone());
  Bundle::HoldAsyncLoads(false);
  EXPECT_TRUE(op->isDone());
  ASSERT_TRUE(op->bundle());
  EXPECT_FLOAT_EQ(op->progress(), 1.0f);

  auto asset = op->bundle()->LoadAllAssetsAsync();
  EXPECT_FALSE(asset->isDone());
  EXPECT_TRUE(asset->isDone());
  EXPECT_EQ(asset->allAssets().size(), 1u);

  auto bad = Bundle::LoadFromMemoryAsync("junk");
  // A failing load must still reach done, or this loop would not end; the failure shows as a null
  // bundle.
  while (!bad->isDone()) {
  }
  EXPECT_FALSE(bad->bundle());
}

TEST_F(BundleTest, CorruptImagesLoadAsNull) {
  std::string good = storeHex(kGolden);
  std::string crcBroken = good;
  crcBroken[20] ^= 1;
  std::string longer = good;
  longer[4] = static_cast<char>(0x7F);
  // Each image is damaged to reach one particular check: forty filler bytes are long enough to get
  // to the magic test, the flipped bit leaves the length alone so the CRC has to notice, and
  // dropping the last byte leaves the stated length one too large.
  struct Case {
    const char* name;
    std::string bytes;
    const char* why;
  } cases[] = {
      {"empty", "", "shorter"},
      {"no magic", std::string(40, 'x'), "magic"},
      {"length past the data", longer, "does not fit"},
      {"flipped byte", crcBroken, "CRC"},
      {"truncated", good.substr(0, good.size() - 1), "does not fit"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string error;
    EXPECT_FALSE(Bundle::Parse(c.bytes, 0, &error));
    EXPECT_NE(error.find(c.why), std::string::npos) << error;
  }
  EXPECT_FALSE(Bundle::Parse(good, 12345, nullptr));  // expected CRC differs
}

}  // namespace
}  // namespace harbor::engine
