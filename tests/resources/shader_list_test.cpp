#include "resources/shader_list.h"

#include <gtest/gtest.h>

#include "platform/engine/bundle_writer.h"
#include "support/rescache_fixture.h"

namespace harbor {
namespace {

using testing::ResCacheWorld;

class ShaderListTest : public ::testing::Test, public ResCacheWorld {};

TEST_F(ShaderListTest, ListedShadersWinLaterEntriesOfANameWinAndTheEngineIsAskedLast) {
  auto bundle = engine::Bundle::LoadFromMemory(
      engine::BundleWriter("shaders").add(engine::AssetType::Shader, "Unlit", "engine unlit").bytes());
  ASSERT_TRUE(bundle);
  auto first = std::make_shared<engine::Asset>(engine::AssetType::Shader, "Toon", "first");
  auto second = std::make_shared<engine::Asset>(engine::AssetType::Shader, "Toon", "second");
  auto host = world.createObject("host");
  auto& list = host->addComponent<ShaderList>();
  list.shaders = {first, nullptr, second};
  EXPECT_EQ(list.GetShader("Toon"), second);
  auto unlit = list.GetShader("Unlit");
  ASSERT_TRUE(unlit);
  EXPECT_EQ(unlit->text(), "engine unlit");
  EXPECT_EQ(list.GetShader("Missing"), nullptr);
  // The map is built on first use.
  list.shaders.clear();
  EXPECT_EQ(list.GetShader("Toon"), second);
}

}  // namespace
}  // namespace harbor
