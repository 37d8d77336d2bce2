/*
 * Runs GoLoader components inside a stepped world and checks when the copy of the named bundle
 * appears, which layer it gets and how long its reference is held. attach() sets the fields
 * straight after adding the component, and the loader acts on them in the next world step. The
 * reference count goes up with the placed copy and down when the host is destroyed.
 */
#include "resources/go_loader.h"

#include <gtest/gtest.h>

#include "platform/engine/layers.h"
#include "platform/engine/object.h"
#include "support/rescache_fixture.h"

namespace harbor {
namespace {

using testing::ResCacheWorld;

class GoLoaderTest : public ::testing::Test, public ResCacheWorld {
 protected:
  // Layer names are global to the engine, so the destructor resets them for the tests that follow.
  GoLoaderTest() { engine::Layers::SetName(9, "Actors"); }
  ~GoLoaderTest() override { engine::Layers::reset(); }

  GoLoader& attach(engine::Ref<engine::SceneObject> host, const std::string& res, bool async,
                   const std::string& layer = "") {
    auto& loader = host->addComponent<GoLoader>();
    loader.resName = res;
    loader.async = async;
    loader.layer = layer;
    return loader;
  }
  engine::SceneObject* loadedChild(engine::SceneObject& host) {
    auto* t = host.transform().find("hero");
    return t ? &t->sceneObject() : nullptr;
  }
};

TEST_F(GoLoaderTest, SynchronousLoaderPlacesTheCopyOnStartAndReturnsItOnDestroy) {
  addBundle("hero");
  auto host = world.createObject("host");
  GoLoader& loader = attach(host, "hero", false, "Actors");
  world.step();
  EXPECT_TRUE(loader.loaded);
  engine::SceneObject* child = loadedChild(*host);
  ASSERT_NE(child, nullptr);
  EXPECT_EQ(child->layer(), 9);
  // The layer is set on the nested object as well, not just on the root of the copy.
  EXPECT_EQ(child->transform().child(0)->sceneObject().layer(), 9);
  EXPECT_EQ(refs("hero"), 1);
  engine::destroy(host);
  world.step();
  EXPECT_EQ(refs("hero"), 0);
}

TEST_F(GoLoaderTest, AsynchronousLoaderWaitsForTheBundleAndTheAsset) {
  addBundle("hero");
  auto host = world.createObject("host");
  GoLoader& loader = attach(host, "hero", true);
  world.step();
  EXPECT_FALSE(loader.loaded);
  ASSERT_TRUE(world.stepUntil([&] { return loadedChild(*host) != nullptr; }));
  EXPECT_TRUE(loader.loaded);
  EXPECT_TRUE(tables().logicMap.count("hero"));
  EXPECT_EQ(refs("hero"), 1);
}

TEST_F(GoLoaderTest, LoaderDestroyedBeforeTheBundleArrivesTakesNothing) {
  addBundle("hero");
  auto host = world.createObject("host");
  attach(host, "hero", true);
  world.step();
  engine::destroy(host);
  world.step();
  ASSERT_TRUE(world.stepUntil([&] { return loaded("hero"); }));
  world.steps(5);
  // The bundle itself still finishes loading; since the host is gone, no copy is made and the
  // count stays at 0.
  EXPECT_EQ(refs("hero"), 0);
  EXPECT_EQ(world->find("hero"), nullptr);
}

TEST_F(GoLoaderTest, EmptyNameDoesNothingAndTemplatesBuildLoaders) {
  addBundle("hero");
  auto host = world.createObject("host");
  GoLoader& loader = attach(host, "", false);
  world.step();
  EXPECT_FALSE(loader.loaded);
  EXPECT_TRUE(tables().loadedAssetsMap.size() == 0);

  engine::JsonNode fields = engine::JsonNode::object();
  fields.set("resName", "hero");
  fields.set("async", false);
  // The loader is described as data within the room bundle, so building the room also builds a
  // GoLoader with these two fields; the next step then makes it load hero.
  addBundle("room", {{"GoLoader", fields}});
  cache().Request("room", nullptr, ResPriority::Sync);
  engine::Ref<engine::SceneObject> room = cache().GetLoadedObj("room").go;
  ASSERT_TRUE(room);
  world.step();
  EXPECT_NE(loadedChild(*room), nullptr);
}

}  // namespace
}  // namespace harbor
