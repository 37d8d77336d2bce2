// Script playables: the asset proxy gives the empty playable; behaviours carry their script object.

#include "scripthost/timeline_adapters.h"

#include <gtest/gtest.h>

#include <memory>

#include "platform/script/binding.h"
#include "support/virtual_world.h"

namespace harbor::scripthost {
namespace {

// Builds one script asset and one script behaviour, receives both as host pointers through Keep,
// and calls them from C++. Both script classes define methods that set a global flag, and the
// flags must stay unset: the asset answers with a null playable and the behaviour ignores
// OnGraphStart.
TEST(TimelineAdaptersTest, ScriptPlayableAssetGivesTheEmptyPlayable) {
  testing::VirtualWorld world;
  script::Domain domain;
  ILPlayableAssetAdapter::Register(domain);
  ILPlayableBehaviourAdapter::Register(domain);
  // Declared after the domain, so both script-made objects are released before it closes.
  std::shared_ptr<timeline::PlayableAsset> asset;
  std::shared_ptr<timeline::PlayableBehaviour> behaviour;
  // Googletest names the class behind a TEST after its suite and test name. Keep is bound to that
  // class, so renaming the test means changing it here too.
  script::bindClass<TimelineAdaptersTest_ScriptPlayableAssetGivesTheEmptyPlayable_Test>(domain, "Keep")
      .staticMethod("asset", [&](std::shared_ptr<timeline::PlayableAsset> a) { asset = std::move(a); }, {"a"})
      .staticMethod("behaviour", [&](std::shared_ptr<timeline::PlayableBehaviour> b) { behaviour = std::move(b); }, {"b"});
  ASSERT_TRUE(domain.run(R"(
    Clip = class('Clip', engine.PlayableAsset)
    function Clip:CreatePlayable(graph, owner) made = true end
    Step = class('Step', engine.PlayableBehaviour)
    function Step:OnGraphStart() started = true end
    host.Keep.asset(Clip.new())
    host.Keep.behaviour(Step.new())
  )"));
  timeline::PlayableGraph graph;
  auto owner = world.createObject("director");
  EXPECT_TRUE(asset->CreatePlayable(graph, *owner).IsNull());
  behaviour->OnGraphStart();  // forwards nothing
  ASSERT_TRUE(domain.run("assert(not made and not started)"));
  // Step has no ToString, so its text is the script class name.
  EXPECT_EQ(dynamic_cast<ILPlayableBehaviourAdapter::Adaptor&>(*behaviour).textForm(), "Step");
}

}  // namespace
}  // namespace harbor::scripthost
