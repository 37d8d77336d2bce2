// Transform, scene-object and image extensions on a child whose world and local frames differ,
// and the Delay component on virtual time.

#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/engine/console_log.h"
#include "platform/engine/layers.h"
#include "scene/delay.h"
#include "scene/scene_extensions.h"
#include "support/virtual_world.h"

namespace harbor {
namespace {

using engine::Transform;
using engine::Vec3;
using TE = TransformExtension;

// Compares axis by axis within a tolerance, because positions and angles pass through the parent's
// rotation and scale and pick up rounding. A failure names the axis that is off.
void expectNear(const Vec3& actual, const Vec3& expected, float eps = 1e-4f) {
  EXPECT_NEAR(actual.x, expected.x, eps);
  EXPECT_NEAR(actual.y, expected.y, eps);
  EXPECT_NEAR(actual.z, expected.z, eps);
}

// Sets up a child under a parent that is moved, turned by 90 degrees and doubled in size, so an
// edit made in the wrong frame gives a visibly different result. For instance the child's local y
// of 2 reads as 4 in the world.
class ExtensionsTest : public ::testing::Test, public testing::VirtualWorld {
 protected:
  void SetUp() override {
    parent = createObject("parent");
    parent->transform().setPosition({10, 0, 0});
    parent->transform().setEulerAngles({0, 90, 0});
    parent->transform().setLocalScale({2, 2, 2});
    item = createObject("item");
    item->transform().setParent(&parent->transform());
    item->transform().setLocalPosition({1, 2, 3});
    item->transform().setLocalEulerAngles({30, 0, 0});
    // Three different sizes with one negative: swapped axes show up, and a sign reset can be told
    // from a flip.
    item->transform().setLocalScale({2, -3, 4});
  }
  // Looks the transform up on each call, so it follows the new item after a test runs SetUp again.
  Transform& t() { return item->transform(); }

  engine::Ref<engine::SceneObject> parent;
  engine::Ref<engine::SceneObject> item;
};

// One edit with its expected result, computed from the vector read before the edit. The scale and
// rotation tables leave expected empty and pair the case with a fixed vector; calling an empty
// std::function throws, so their loops must not use it.
struct VecCase {
  const char* name;
  std::function<void(Transform&)> op;
  std::function<Vec3(const Vec3& before)> expected;
};

TEST_F(ExtensionsTest, WorldPositionEditsKeepTheOtherComponentsAsRead) {
  // Two-axis edits take different numbers, so swapped arguments fail: setXZ(5, 6) must give x 5
  // and z 6 with y as it was.
  const std::vector<VecCase> cases = {
      {"setX", [](Transform& t) { TE::setX(t, 5); }, [](Vec3 w) { return Vec3{5, w.y, w.z}; }},
      {"setY", [](Transform& t) { TE::setY(t, 5); }, [](Vec3 w) { return Vec3{w.x, 5, w.z}; }},
      {"setZ", [](Transform& t) { TE::setZ(t, 5); }, [](Vec3 w) { return Vec3{w.x, w.y, 5}; }},
      {"setXY", [](Transform& t) { TE::setXY(t, 5, 6); }, [](Vec3 w) { return Vec3{5, 6, w.z}; }},
      {"setYZ", [](Transform& t) { TE::setYZ(t, 5, 6); }, [](Vec3 w) { return Vec3{w.x, 5, 6}; }},
      {"setXZ", [](Transform& t) { TE::setXZ(t, 5, 6); }, [](Vec3 w) { return Vec3{5, w.y, 6}; }},
      {"translateX", [](Transform& t) { TE::translateX(t, 1); }, [](Vec3 w) { return w + Vec3{1, 0, 0}; }},
      {"translateY", [](Transform& t) { TE::translateY(t, 1); }, [](Vec3 w) { return w + Vec3{0, 1, 0}; }},
      {"translateZ", [](Transform& t) { TE::translateZ(t, 1); }, [](Vec3 w) { return w + Vec3{0, 0, 1}; }},
      {"translateXY", [](Transform& t) { TE::translateXY(t, 1, 2); }, [](Vec3 w) { return w + Vec3{1, 2, 0}; }},
      {"translateXZ", [](Transform& t) { TE::translateXZ(t, 1, 2); }, [](Vec3 w) { return w + Vec3{1, 0, 2}; }},
      {"translateYZ", [](Transform& t) { TE::translateYZ(t, 1, 2); }, [](Vec3 w) { return w + Vec3{0, 1, 2}; }},
      {"resetPosition", [](Transform& t) { TE::resetPosition(t); }, [](Vec3) { return Vec3{0, 0, 0}; }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Builds a new parent and item for the case, so edits do not add up from one case to the next.
    SetUp();
    // Must be read after SetUp and before the edit, as the expected vector is derived from it.
    const Vec3 before = t().position();
    ASSERT_GT((before - t().localPosition()).magnitude(), 1.0f);  // the frames really differ
    c.op(t());
    expectNear(t().position(), c.expected(before));
  }
}

TEST_F(ExtensionsTest, LocalPositionEditsWorkInTheParentsFrame) {
  // Starting from (1, 2, 3), translateLocal by (1, 2, 3) must give (2, 4, 6). The offset is added
  // along the parent's axes; the item's own 30 degree tilt does not turn it.
  const std::vector<VecCase> cases = {
      {"setLocalX", [](Transform& t) { TE::setLocalX(t, 5); }, [](Vec3 l) { return Vec3{5, l.y, l.z}; }},
      {"setLocalY", [](Transform& t) { TE::setLocalY(t, 5); }, [](Vec3 l) { return Vec3{l.x, 5, l.z}; }},
      {"setLocalZ", [](Transform& t) { TE::setLocalZ(t, 5); }, [](Vec3 l) { return Vec3{l.x, l.y, 5}; }},
      {"setLocalXY", [](Transform& t) { TE::setLocalXY(t, 5, 6); }, [](Vec3 l) { return Vec3{5, 6, l.z}; }},
      {"setLocalYZ", [](Transform& t) { TE::setLocalYZ(t, 5, 6); }, [](Vec3 l) { return Vec3{l.x, 5, 6}; }},
      {"setLocalXZ", [](Transform& t) { TE::setLocalXZ(t, 5, 6); }, [](Vec3 l) { return Vec3{5, l.y, 6}; }},
      {"translateLocal", [](Transform& t) { TE::translateLocal(t, {1, 2, 3}); }, [](Vec3 l) { return l + Vec3{1, 2, 3}; }},
      {"translateLocalX", [](Transform& t) { TE::translateLocalX(t, 1); }, [](Vec3 l) { return l + Vec3{1, 0, 0}; }},
      {"translateLocalY", [](Transform& t) { TE::translateLocalY(t, 1); }, [](Vec3 l) { return l + Vec3{0, 1, 0}; }},
      {"translateLocalZ", [](Transform& t) { TE::translateLocalZ(t, 1); }, [](Vec3 l) { return l + Vec3{0, 0, 1}; }},
      {"translateLocalXY", [](Transform& t) { TE::translateLocalXY(t, 1, 2); }, [](Vec3 l) { return l + Vec3{1, 2, 0}; }},
      {"translateLocalXZ", [](Transform& t) { TE::translateLocalXZ(t, 1, 2); }, [](Vec3 l) { return l + Vec3{1, 0, 2}; }},
      {"translateLocalYZ", [](Transform& t) { TE::translateLocalYZ(t, 1, 2); }, [](Vec3 l) { return l + Vec3{0, 1, 2}; }},
      {"resetLocalPosition", [](Transform& t) { TE::resetLocalPosition(t); }, [](Vec3) { return Vec3{0, 0, 0}; }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    SetUp();
    const Vec3 before = t().localPosition();
    c.op(t());
    expectNear(t().localPosition(), c.expected(before));
  }
}

TEST_F(ExtensionsTest, ScaleEditsAndFlipsWorkOnTheLocalScale) {
  // Start scale (2, -3, 4).
  const std::vector<std::pair<VecCase, Vec3>> cases = {
      {{"setScaleX", [](Transform& t) { TE::setScaleX(t, 5); }, {}}, {5, -3, 4}},
      {{"setScaleY", [](Transform& t) { TE::setScaleY(t, 5); }, {}}, {2, 5, 4}},
      {{"setScaleZ", [](Transform& t) { TE::setScaleZ(t, 5); }, {}}, {2, -3, 5}},
      {{"setScaleXY", [](Transform& t) { TE::setScaleXY(t, 5, 6); }, {}}, {5, 6, 4}},
      {{"setScaleYZ", [](Transform& t) { TE::setScaleYZ(t, 5, 6); }, {}}, {2, 5, 6}},
      {{"setScaleXZ", [](Transform& t) { TE::setScaleXZ(t, 5, 6); }, {}}, {5, -3, 6}},
      {{"setScaleXYZ", [](Transform& t) { TE::setScaleXYZ(t, 5, 6, 7); }, {}}, {5, 6, 7}},
      {{"resetScale", [](Transform& t) { TE::resetScale(t); }, {}}, {1, 1, 1}},
      {{"scaleX", [](Transform& t) { TE::scaleX(t, 2); }, {}}, {4, -3, 4}},
      {{"scaleY", [](Transform& t) { TE::scaleY(t, 2); }, {}}, {2, -6, 4}},
      {{"scaleZ", [](Transform& t) { TE::scaleZ(t, 2); }, {}}, {2, -3, 8}},
      {{"scaleXY", [](Transform& t) { TE::scaleXY(t, 2, 3); }, {}}, {4, -9, 4}},
      {{"scaleYZ", [](Transform& t) { TE::scaleYZ(t, 2, 3); }, {}}, {2, -6, 12}},
      {{"scaleXZ", [](Transform& t) { TE::scaleXZ(t, 2, 3); }, {}}, {4, -3, 12}},
      {{"scaleXYZ", [](Transform& t) { TE::scaleXYZ(t, 2, 3, 0.5f); }, {}}, {4, -9, 2}},
      {{"flipX", [](Transform& t) { TE::flipX(t); }, {}}, {-2, -3, 4}},
      {{"flipY", [](Transform& t) { TE::flipY(t); }, {}}, {2, 3, 4}},
      {{"flipZ", [](Transform& t) { TE::flipZ(t); }, {}}, {2, -3, -4}},
      {{"flipXY", [](Transform& t) { TE::flipXY(t); }, {}}, {-2, 3, 4}},
      {{"flipYZ", [](Transform& t) { TE::flipYZ(t); }, {}}, {2, 3, -4}},
      {{"flipXZ", [](Transform& t) { TE::flipXZ(t); }, {}}, {-2, -3, -4}},
      {{"flipXYZ", [](Transform& t) { TE::flipXYZ(t); }, {}}, {-2, 3, -4}},
      {{"flipX twice", [](Transform& t) { TE::flipX(t), TE::flipX(t); }, {}}, {2, -3, 4}},
      {{"resetFilpXYZ", [](Transform& t) { TE::resetFilpXYZ(t); }, {}}, {2, 3, 4}},
      {{"flipXYZ then resetFilpXYZ", [](Transform& t) { TE::resetScale(t), TE::flipXYZ(t), TE::resetFilpXYZ(t); }, {}},
       {1, 1, 1}},
  };
  for (const auto& [c, expected] : cases) {
    SCOPED_TRACE(c.name);
    SetUp();
    const Vec3 world = t().position();
    c.op(t());
    // Exact comparison is fine here: the inputs and products are small whole numbers or halves,
    // which floats hold exactly.
    EXPECT_EQ(t().localScale(), expected);
    // Changing the item's own scale must leave its place in the world alone.
    expectNear(t().position(), world);
  }
  SetUp();
  // From a scale of one, the factors themselves must appear and the axis left out must stay 1.
  TE::resetScale(t());
  TE::scaleXZ(t(), 2, 3);
  EXPECT_EQ(t().localScale(), Vec3(2, 1, 3));
}

TEST_F(ExtensionsTest, RotationEditsSetOneAxisAndDiscardTheOthers) {
  // The item starts with the parent's 90 degree turn and its own 30 degree tilt. Setting one world
  // axis must clear the rest: setRotationY(90) gives (0, 90, 0) with the tilt gone.
  const std::vector<std::pair<VecCase, Vec3>> world = {
      {{"setRotationX", [](Transform& t) { TE::setRotationX(t, 40); }, {}}, {40, 0, 0}},
      {{"setRotationY", [](Transform& t) { TE::setRotationY(t, 90); }, {}}, {0, 90, 0}},
      {{"setRotationZ", [](Transform& t) { TE::setRotationZ(t, 40); }, {}}, {0, 0, 40}},
  };
  for (const auto& [c, expected] : world) {
    SCOPED_TRACE(c.name);
    SetUp();
    c.op(t());
    expectNear(t().eulerAngles(), expected, 1e-3f);
  }
  const std::vector<std::pair<VecCase, Vec3>> local = {
      {{"setLocalRotationX", [](Transform& t) { TE::setLocalRotationX(t, 40); }, {}}, {40, 0, 0}},
      {{"setLocalRotationY", [](Transform& t) { TE::setLocalRotationY(t, 40); }, {}}, {0, 40, 0}},
      {{"setLocalRotationZ", [](Transform& t) { TE::setLocalRotationZ(t, 40); }, {}}, {0, 0, 40}},
      // From a local (30, 0, 0): turning about the own x adds up.
      {{"rotateX", [](Transform& t) { TE::rotateX(t, 10); }, {}}, {40, 0, 0}},
  };
  for (const auto& [c, expected] : local) {
    SCOPED_TRACE(c.name);
    SetUp();
    c.op(t());
    expectNear(t().localEulerAngles(), expected, 1e-3f);
  }
  // rotateY and rotateZ turn in the object's own space: its own axis stays put.
  SetUp();
  // The item is tilted, so turning it about the world's or the parent's y would swing this vector
  // round. It stays put only if the turn is about the item's own y.
  const Vec3 up = t().up();
  TE::rotateY(t(), 70);
  expectNear(t().up(), up);
  // Read after rotateY, which has just moved the forward axis.
  const Vec3 forward = t().forward();
  TE::rotateZ(t(), 70);
  expectNear(t().forward(), forward);
}

TEST_F(ExtensionsTest, ResetsRunInOrder) {
  TE::resetLocal(t());
  expectNear(t().localPosition(), Vec3::zero());
  expectNear(t().localEulerAngles(), Vec3::zero());
  EXPECT_EQ(t().localScale(), Vec3::one());
  // A zero local position puts the item exactly on its parent, at (10, 0, 0) in the world.
  expectNear(t().position(), parent->transform().position());

  SetUp();
  // Position and rotation are cleared in world terms despite the parent, but the scale is the
  // local one, so the item still has the parent's factor of 2.
  TE::resetGlobal(t());
  expectNear(t().position(), Vec3::zero());
  // Measures one angle between the two rotations, so the check does not depend on which Euler
  // triple describes them.
  EXPECT_NEAR(engine::Rotation::angle(t().rotation(), engine::Rotation::identity()), 0, 1e-2f);
  EXPECT_EQ(t().localScale(), Vec3::one());
}

// The tree is item with a and b below it, a1 under a and b1 under b. Switching b off separates the
// two list functions, which treat depth, inactive objects and the starting object differently.
TEST_F(ExtensionsTest, ChildListsOfBothExtensions) {
  auto a = createObject("a");
  auto a1 = createObject("a1");
  auto b = createObject("b");
  auto b1 = createObject("b1");
  a->transform().setParent(&t());
  a1->transform().setParent(&a->transform());
  b->transform().setParent(&t());
  b1->transform().setParent(&b->transform());
  b->setActive(false);

  // The transform version starts with the object itself, goes down through its descendants with a
  // parent before its child, and leaves out inactive b together with b1.
  EXPECT_EQ(TE::getChilds(t()), (std::vector<Transform*>{&t(), &a->transform(), &a1->transform()}));
  EXPECT_EQ(TE::getChilds(a1->transform()), (std::vector<Transform*>{&a1->transform()}));
  // The object version lists direct children, including inactive b, but neither the item itself
  // nor the grandchildren.
  EXPECT_EQ(GameObjectExtension::getChilds(*item), (std::vector<engine::SceneObject*>{a.get(), b.get()}));
  EXPECT_TRUE(GameObjectExtension::getChilds(*a1).empty());
}

// The interface the look-ups search for. Lamp implements it and Plain does not.
class Shining : public engine::Interface {
 public:
  virtual int shine() const = 0;
};
// An interface that no component here implements, for the look-up that finds nothing.
class Unused : public engine::Interface {};
// A component behind an interface. Being a concrete class, it also serves as a type argument that
// the interface look-up must refuse.
class Lamp : public engine::Component, public Shining {
 public:
  explicit Lamp(int v = 1) : value(v) {}
  int shine() const override { return value; }
  int value;
};
class Plain : public engine::Component {};

TEST_F(ExtensionsTest, InterfaceLookUps) {
  engine::LogCapture log;
  item->addComponent<Plain>();
  auto& first = item->addComponent<Lamp>(1);
  auto& second = item->addComponent<Lamp>(2);

  // Plain is skipped and the two lamps come back in the order they were added, so the single
  // look-up gives the first.
  EXPECT_EQ(GameObjectExtension::GetInterfaces<Shining>(*item), (std::vector<Shining*>{&first, &second}));
  EXPECT_EQ(GameObjectExtension::GetInterface<Shining>(*item), &first);
  // A real interface without an implementer is an ordinary miss: null and no log entry.
  EXPECT_EQ(GameObjectExtension::GetInterface<Unused>(*item), nullptr);
  EXPECT_EQ(log.entries().size(), 0u);

  // The item does hold lamps, yet asking by the concrete type gives null and an error. The type is
  // judged before any match counts.
  EXPECT_EQ(GameObjectExtension::GetInterface<Lamp>(*item), nullptr);
  EXPECT_EQ(log.texts(engine::LogType::Error),
            (std::vector<std::string>{"harbor::(anonymous namespace)::Lamp: is not an actual interface!"}));
  EXPECT_TRUE(GameObjectExtension::GetInterfaces<Plain>(*item).empty());
  // The capture covers the whole test: one error from the Lamp call and one from Plain.
  EXPECT_EQ(log.count(engine::LogType::Error), 2u);
}

TEST_F(ExtensionsTest, ComponentsAddedOnceAndRemoved) {
  auto& lamp = GameObjectExtension::GetOrAddComponent<Lamp>(*item);
  // A second call must find the existing lamp and not add another.
  EXPECT_EQ(&GameObjectExtension::GetOrAddComponent<Lamp>(*item), &lamp);
  GameObjectExtension::removeComponent<Lamp>(*item);
  // No frame has passed since the removal, but the removed lamp must not be handed back; a new one
  // is added. After the step below exactly one remains.
  auto& again = GameObjectExtension::GetOrAddComponent<Lamp>(*item);
  EXPECT_NE(&again, &lamp);
  step();
  EXPECT_EQ(item->getComponents<Lamp>().size(), 1u);
  GameObjectExtension::removeComponent<Plain>(*item);  // none: nothing happens
  GameObjectExtension::removeComponent<Lamp>(*item);
  step();
  EXPECT_EQ(item->getComponent<Lamp>(), nullptr);
}

TEST_F(ExtensionsTest, LayersReachInactiveChildren) {
  engine::LogCapture log;
  auto a = createObject("a");
  a->transform().setParent(&t());
  auto a1 = createObject("a1");
  a1->transform().setParent(&a->transform());
  a->setActive(false);

  // The name resolves to layer 5. It reaches inactive a and, through it, a1, while the parent
  // above keeps layer 0.
  GameObjectExtension::setLayer(item.get(), "UI");
  for (auto* go : {item.get(), a.get(), a1.get()}) EXPECT_EQ(go->layer(), 5) << go->name();
  EXPECT_EQ(parent->layer(), 0);
  GameObjectExtension::setLayer(item.get(), 9);
  EXPECT_EQ(a1->layer(), 9);
  EXPECT_EQ(log.count(engine::LogType::Error), 0u);

  // An unknown name logs a single error for the whole call, not one per object, and the 9 set
  // before stays.
  GameObjectExtension::setLayer(item.get(), "no such layer");
  EXPECT_EQ(a1->layer(), 9);
  EXPECT_EQ(log.count(engine::LogType::Error), 1u);
  GameObjectExtension::setLayer(item.get(), 40);  // refused by every object
  EXPECT_EQ(a1->layer(), 9);
  // A null object is accepted by both overloads and nothing happens.
  GameObjectExtension::setLayer(nullptr, "UI");
  GameObjectExtension::setLayer(nullptr, 3);
}

TEST_F(ExtensionsTest, SpritesCoverTheWholeImage) {
  // Width and height differ, so a rectangle with swapped sides would fail the check below.
  auto image = std::make_shared<engine::Texture>("img", engine::Texture::Encode(64, 32), 64, 32);
  auto centred = TextureExtension::toSprite(image);
  ASSERT_TRUE(centred);
  EXPECT_EQ(centred->image(), image);
  EXPECT_EQ(centred->rect(), (engine::PixelRect{0, 0, 64, 32}));
  EXPECT_EQ(centred->pivot(), (engine::Vec2{0.5f, 0.5f}));
  // An explicit pivot replaces the centred default of (0.5, 0.5).
  EXPECT_EQ(TextureExtension::toSprite(image, {0, 1})->pivot(), (engine::Vec2{0, 1}));
  // No image gives no sprite, so callers can pass a missing texture and test the result.
  EXPECT_EQ(TextureExtension::toSprite(nullptr), nullptr);
}

TEST_F(ExtensionsTest, DelayHidesThenShowsItsTarget) {
  // With ownObject the target is left unset and Delay hides its host. destroyTarget removes the
  // target in the middle of the wait.
  struct Case {
    const char* name;
    bool ownObject;
    bool destroyTarget;
  };
  for (const Case& c : {Case{"own object", true, false}, Case{"a target", false, false},
                        Case{"a destroyed target", false, true}}) {
    SCOPED_TRACE(c.name);
    auto host = createObject("host");
    auto other = createObject("other");
    auto& delay = host->addComponent<Delay>();
    EXPECT_EQ(delay.delayTime, 1.0f);
    if (!c.ownObject) delay.target = other;
    // Plain reference to the object that gets hidden. In the destroyed case it must not be used
    // after the destroy call, hence the guards below.
    engine::SceneObject& shown = c.ownObject ? *host : *other;
    step();
    EXPECT_FALSE(shown.activeSelf());
    // With a separate target the host itself stays active.
    EXPECT_TRUE(c.ownObject || host->activeSelf());
    if (c.destroyTarget) engine::destroy(other);
    // Samples at about 0.9 s and 1.1 s bracket the default delay of 1 s. In the own-object case
    // the countdown has to go on although its host is inactive.
    stepFor(0.9);
    if (!c.destroyTarget) {
      EXPECT_FALSE(shown.activeSelf());
    }
    stepFor(0.2);
    if (c.destroyTarget) {
      // The wait ends with its target gone; the delayed show must cope with that and the reference
      // stays empty.
      EXPECT_FALSE(other);
    } else {
      EXPECT_TRUE(shown.activeSelf());
      // Hidden again by hand and left for two further delays: a repeating timer would show it once
      // more.
      shown.setActive(false);
      stepFor(2);
      EXPECT_FALSE(shown.activeSelf());  // no repeat
    }
    engine::destroy(host);
    // The reference is already false if the case destroyed the target, so it is not destroyed
    // twice.
    if (other) engine::destroy(other);
    step();
  }
}

}  // namespace
}  // namespace harbor
