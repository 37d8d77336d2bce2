/*
 * Checks how a GameAsset finds objects in its bundle, counts references and gives the bundle up.
 * record() builds a bundle in memory and hands it to Init, and the tests then drive look-ups,
 * queued loads and Unload on that record. Queued loads move forward as the fixture's world is
 * stepped, and look-ups that miss show up in the fixture's log.
 */
#include "resources/game_asset.h"

#include <gtest/gtest.h>

#include "platform/engine/bundle_writer.h"
#include "support/rescache_fixture.h"

namespace harbor {
namespace {

using engine::AssetType;
using testing::ResCacheWorld;

class GameAssetTest : public ::testing::Test, public ResCacheWorld {
 protected:
  // One text and two sprites share the name icon, so a look-up has to settle both the type and the
  // order.
  std::shared_ptr<GameAsset> record(const std::string& name) {
    auto bundle = engine::Bundle::LoadFromMemory(engine::BundleWriter(name)
                                                     .add(AssetType::Text, "icon", "text")
                                                     .add(AssetType::Sprite, "icon", "first sprite")
                                                     .add(AssetType::Sprite, "icon", "last sprite")
                                                     .add(AssetType::Audio, "hit", "pcm")
                                                     .bytes());
    auto asset = std::make_shared<GameAsset>();
    asset->Init(name, bundle, {});
    return asset;
  }
};

TEST_F(GameAssetTest, GetAssetFindsByNameTypeAndTheLastSpriteOfAName) {
  auto asset = record("icons");
  struct Case {
    const char* name;
    std::string dep;
    std::optional<AssetType> type;
    const char* bytes;
  };
  const std::vector<Case> cases = {
      {"any type by name", "icon", std::nullopt, "text"},
      {"text", "icon", AssetType::Text, "text"},
      {"sprites scan from the last", "icon", AssetType::Sprite, "last sprite"},
      {"audio", "hit", AssetType::Audio, "pcm"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto found = asset->GetAsset(c.dep, c.type);
    ASSERT_TRUE(found);
    EXPECT_EQ(found->bytes(), c.bytes);
  }
  EXPECT_EQ(log.count(engine::LogType::Error), 0u);
  EXPECT_FALSE(asset->GetAsset("hit", AssetType::Sprite));
  EXPECT_FALSE(asset->GetAsset("none", std::nullopt));
  EXPECT_EQ(log.texts(engine::LogType::Error),
            (std::vector<std::string>{"icons 中不存在资源：hit >> 类型：Sprite", "icons 中不存在资源：none"}));
  // A failed look-up still leaves an entry, so the presence of a key in loadedObjMap does not mean
  // that the asset was found.
  EXPECT_TRUE(asset->loadedObjMap.count("none"));
}

TEST_F(GameAssetTest, LoadAssetHoldsAReferencePerLoadAndCallsEveryWaiterOnce) {
  auto asset = record("icons");
  world.step(2.0f);
  std::vector<std::string> calls;
  auto cb = [&](const std::string& res, const std::string& dep, std::optional<AssetType>) {
    calls.push_back(res + ":" + dep);
  };
  asset->LoadAsset("icon", AssetType::Sprite, cb, ResPriority::Async);
  asset->LoadAsset("icon", AssetType::Sprite, cb, ResPriority::Async);
  // Two requests for the same asset hold two references while they wait; both are given back by
  // the time the loads are done.
  EXPECT_EQ(asset->refNum, 2);
  EXPECT_FLOAT_EQ(asset->lastRefTime, 2.0f);
  ASSERT_TRUE(world.stepUntil([&] { return asset->refNum == 0; }));
  EXPECT_EQ(calls, (std::vector<std::string>{"icons:icon", "icons:icon"}));
  // Loaded once: later requests answer at once and take nothing.
  asset->LoadAsset("icon", AssetType::Sprite, cb, ResPriority::Async);
  EXPECT_EQ(calls.size(), 3u);
  EXPECT_EQ(asset->refNum, 0);
}

TEST_F(GameAssetTest, NullBundleAnswersAtOnceAndUnloadClearsTheRecord) {
  auto empty = std::make_shared<GameAsset>();
  empty->Init("ghost", nullptr, {});
  int calls = 0;
  empty->LoadAsset("x", std::nullopt, [&](auto&&...) { ++calls; }, ResPriority::Async);
  // With no bundle there is nothing to wait for: the callback runs inside LoadAsset, and the
  // look-up below gives null without an error line.
  EXPECT_EQ(calls, 1);
  EXPECT_FALSE(empty->GetAsset("x", std::nullopt));
  EXPECT_EQ(log.count(engine::LogType::Error), 0u);

  auto asset = record("icons");
  auto sprite = asset->GetAsset("icon", AssetType::Sprite);
  asset->AddRef();
  // One reference is held, so Unload refuses and returns false; once RemoveRef brings the count
  // back to zero the same call succeeds.
  EXPECT_FALSE(asset->Unload(false));
  asset->RemoveRef();
  ASSERT_TRUE(asset->Unload(false));
  EXPECT_FALSE(sprite->alive());  // objects loaded from the bundle go with it
  EXPECT_EQ(asset->resName, "");
  EXPECT_EQ(asset->assetBundle, nullptr);
  EXPECT_TRUE(asset->loadedObjMap.empty());
  EXPECT_FALSE(engine::Bundle::IsLoaded("icons"));
}

}  // namespace
}  // namespace harbor
