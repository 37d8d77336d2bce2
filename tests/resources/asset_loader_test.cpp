/*
 * Drives the asset loader with an in-memory bundle of fifteen texts, a0 to a14, and one sprite,
 * inside a world whose steps the tests control. Requests go to the loader singleton, and the
 * fixture's recorder appends each callback to a shared list as the name, plus a slash and the type
 * number if a type was passed. Queued requests finish as the world is stepped, so the tests step
 * it before they compare the list.
 */
#include "resources/asset_loader.h"

#include <gtest/gtest.h>

#include "platform/engine/bundle_writer.h"
#include "support/store_fixture.h"

namespace harbor {
namespace {

class AssetLoaderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    engine::BundleWriter w("heroes");
    for (int i = 0; i < 15; ++i) w.addText("a" + std::to_string(i), "v" + std::to_string(i));
    w.add(engine::AssetType::Sprite, "icon", "png");
    bundle = engine::Bundle::LoadFromMemory(w.bytes());
    ASSERT_TRUE(bundle);
  }
  AssetCallback recorder() {
    return [this](const std::string& name, std::optional<engine::AssetType> type) {
      calls.push_back(name + (type ? "/" + std::to_string(static_cast<int>(*type)) : ""));
    };
  }
  testing::StoreWorld store;
  std::shared_ptr<engine::Bundle> bundle;
  std::vector<std::string> calls;
  AssetLoader& loader = AssetLoader::Singleton();
};

TEST_F(AssetLoaderTest, SyncLoadsAtOnceAndABurstStartsARunnerForEverySecondRequest) {
  loader.LoadAssetAsync(bundle, "a0", std::nullopt, recorder(), ResPriority::Sync);
  EXPECT_EQ(calls, (std::vector<std::string>{"a0"}));
  calls.clear();
  // Held loads keep the runners busy, so the counts below are exact. A runner starts while fewer
  // run than wait: a0 starts one, a1 finds one running and one waiting and stays queued, a2 makes
  // two waiting and starts the second. Fourteen requests thus give seven runners and seven
  // waiting.
  engine::Bundle::HoldAsyncLoads(true);
  for (int i = 0; i < 14; ++i) loader.LoadAssetAsync(bundle, "a" + std::to_string(i), std::nullopt, recorder(), ResPriority::Async);
  EXPECT_EQ(loader.nowCoroutineNum(), 7);
  EXPECT_EQ(loader.queuedCount(), 7u);
  store.world.steps(2);
  EXPECT_TRUE(calls.empty());
  engine::Bundle::HoldAsyncLoads(false);
  ASSERT_TRUE(store.world.stepUntil([&] { return calls.size() == 14; }, 30));
  // The last callback can arrive before its runner has ended, so the count is read two steps
  // later.
  store.world.steps(2);
  EXPECT_EQ(loader.nowCoroutineNum(), 0);
}

TEST_F(AssetLoaderTest, NullBundleCallsBackWithoutLoading) {
  loader.LoadAssetAsync(nullptr, "a1", engine::AssetType::Text, recorder(), ResPriority::Sync);
  EXPECT_EQ(calls, (std::vector<std::string>{"a1/1"}));
  loader.LoadAssetAsync(nullptr, "a2", std::nullopt, recorder(), ResPriority::Slow);
  store.world.step();
  EXPECT_EQ(calls.back(), "a2");
  // Without a callback nothing happens at all.
  loader.LoadAsset(bundle, "a3", std::nullopt, nullptr);
  loader.LoadAssetAsync(bundle, "a4", std::nullopt, nullptr, ResPriority::Async);
  store.world.steps(3);
  EXPECT_EQ(calls.size(), 2u);
}

TEST_F(AssetLoaderTest, SpriteRequestsLoadTheWholeBundleAndRecordsArePooled) {
  loader.LoadAssetAsync(bundle, "icon", engine::AssetType::Sprite, recorder(), ResPriority::Frame);
  loader.LoadAssetAsync(bundle, "a5", engine::AssetType::Text, [](const std::string&, auto) { throw std::runtime_error("cb"); },
                        ResPriority::Frame);
  loader.LoadAssetAsync(bundle, "a6", engine::AssetType::Text, recorder(), ResPriority::Frame);
  engine::LogCapture log;
  // Three requests leave two records, because the throwing callback adds none; a6 must still be
  // served after it.
  ASSERT_TRUE(store.world.stepUntil([&] { return calls.size() == 2; }, 20));
  EXPECT_EQ(calls, (std::vector<std::string>{"icon/3", "a6/1"}));
  EXPECT_TRUE(log.contains("cb"));
}

}  // namespace
}  // namespace harbor
