// Loads that place their copy: LoadObjSync at a position and rotation, and GoLoader's reset of
// the loaded object's local position and rotation.

#include <gtest/gtest.h>

#include "platform/engine/bundle_writer.h"
#include "support/rescache_fixture.h"

namespace harbor {
namespace {

using engine::Rotation;
using engine::Vec3;

class PlacedLoadTest : public ::testing::Test, public testing::ResCacheWorld {};

TEST_F(PlacedLoadTest, LoadObjSyncPlacesANewCopyAndTakesOneReference) {
  addBundle("tower");
  auto first = cache().LoadObjSync("tower", Vec3{1, 2, 3}, Rotation::euler(0, 90, 0));
  ASSERT_TRUE(first);
  EXPECT_EQ(first->name(), "tower");
  EXPECT_EQ(first->transform().position(), Vec3(1, 2, 3));
  EXPECT_LT(Rotation::angle(first->transform().rotation(), Rotation::euler(0, 90, 0)), 0.01f);
  EXPECT_EQ(refs("tower"), 1);
  // Never from the pool: a parked copy stays parked.
  auto other = cache().LoadObjSync("tower").go;
  cache().RecycleObj(other);
  int before = refs("tower");
  auto second = cache().LoadObjSync("tower", Vec3{}, Rotation::identity());
  ASSERT_TRUE(second);
  EXPECT_NE(second.get(), other.get());
  EXPECT_EQ(refs("tower"), before + 1);
}

TEST_F(PlacedLoadTest, LoadObjSyncOfOtherAssetsGivesNullButStillTakesTheReference) {
  writeBack("note.9", engine::BundleWriter("note").addText("note", "hello").bytes());
  EXPECT_FALSE(cache().LoadObjSync("note", Vec3{}, Rotation::identity()));
  EXPECT_EQ(refs("note"), 1);
  EXPECT_TRUE(log.contains("not one"));
  EXPECT_FALSE(cache().LoadObjSync("", Vec3{}, Rotation::identity()));
  EXPECT_TRUE(log.contains("ResManager.LoadObjSync 资源名字为空"));
  // A bundle that fails to load still has its entry: the reference is taken, as by the other
  // LoadObjSync forms.
  EXPECT_FALSE(cache().LoadObjSync("nowhere", Vec3{}, Rotation::identity()));
  EXPECT_EQ(refs("nowhere"), 1);
}

TEST_F(PlacedLoadTest, GoLoaderPutsTheCopyAtItsOriginKeepingItsLocalScale) {
  addBundle("hero");
  auto host = world.createObject("host");
  host->transform().setPosition({5, 0, 0});
  host->transform().setLocalRotation(Rotation::euler(0, 45, 0));
  host->transform().setLocalScale({2, 2, 2});
  host->addComponent<GoLoader>().resName = "hero";
  world.step();
  ASSERT_EQ(host->transform().childCount(), 1u);
  engine::Transform& t = *host->transform().child(0);
  EXPECT_EQ(t.localPosition(), Vec3::zero());
  EXPECT_EQ(t.localRotation(), Rotation::identity());
  EXPECT_EQ(t.localScale(), Vec3(1, 1, 1));
  EXPECT_EQ(t.position(), Vec3(5, 0, 0));
}

}  // namespace
}  // namespace harbor
