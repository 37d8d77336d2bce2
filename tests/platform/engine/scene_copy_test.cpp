// Copies of live objects, template references by path, named timed calls and world queries.

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/engine/clone.h"
#include "platform/engine/console_log.h"
#include "platform/engine/instantiate.h"
#include "platform/engine/scene_query.h"
#include "platform/engine/timed_calls.h"
#include "support/virtual_world.h"

namespace harbor::engine {
namespace {

// A copy gets value alone; awakeCount and seenChild start fresh, so what a test reads from them on
// the copy was set by the copy's own awake.
struct Copyable final : Component, CopyableComponent {
  int value = 0;
  int awakeCount = 0;
  std::string seenChild;
  std::unique_ptr<Component> copyComponent() const override {
    auto c = std::make_unique<Copyable>();
    c->value = value;
    return c;
  }
  void awake() override {
    ++awakeCount;
    // The whole copy exists when the first component wakes.
    if (auto* t = transform().find("child")) seenChild = t->sceneObject().name();
  }
};

// Has no CopyableComponent side, so cloning leaves it out and logs. It also serves as a bare owner
// for timed calls and as the type searched for in the world query.
struct Plain final : Component {};

// Splits the two phases so a test can tell their order: resolveObjectPaths stores target, and
// awake records whether target was already set. An empty path means the root itself.
struct PathUser final : Component, ResolvesObjectPaths {
  std::string path;
  Ref<SceneObject> target;
  bool resolvedBeforeAwake = false;
  void resolveObjectPaths(SceneObject& root) override { target = path.empty() ? &root : findChildByPath(root, path); }
  void awake() override { resolvedBeforeAwake = static_cast<bool>(target); }
};

TEST(CloneObject, CopiesTheTreeWithCopyableComponentsOnly) {
  testing::VirtualWorld w;
  // Must be in place before the clone, since the message about the skipped Plain is logged during
  // it.
  LogCapture capture;
  auto parent = w.createObject("parent");
  auto original = w.createObject("templet");
  original->transform().setParent(&parent->transform());
  original->transform().setLocalPosition({1, 2, 3});
  original->transform().setLocalScale({2, 2, 2});
  original->setLayer(5);
  original->setTag("Enemy");
  original->addComponent<Copyable>().value = 42;
  original->addComponent<Plain>();
  auto child = w.createObject("child");
  child->transform().setParent(&original->transform());
  // An inactive child checks two things: the copy keeps the child's own active flag, and the find
  // in awake still returns the child although it is inactive.
  child->setActive(false);

  auto copy = cloneObject(*original, &parent->transform());
  ASSERT_TRUE(copy);
  EXPECT_EQ(copy->transform().parent(), &parent->transform());
  EXPECT_EQ(copy->transform().localPosition(), Vec3(1, 2, 3));
  EXPECT_EQ(copy->transform().localScale(), Vec3(2, 2, 2));
  EXPECT_EQ(copy->layer(), 5);
  EXPECT_EQ(copy->tag(), "Enemy");
  auto* c = copy->getComponent<Copyable>();
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(c->value, 42);
  // The copy is a new component, so 1 means it woke exactly once and took no count over from the
  // original.
  EXPECT_EQ(c->awakeCount, 1);
  EXPECT_EQ(c->seenChild, "child");
  EXPECT_EQ(copy->getComponent<Plain>(), nullptr);
  ASSERT_EQ(copy->transform().childCount(), 1u);
  EXPECT_FALSE(copy->transform().child(0)->sceneObject().activeSelf());
  EXPECT_TRUE(capture.contains("cannot copy itself"));
}

TEST(Instantiate, TemplatePathsResolveInsideTheCopyBeforeAnythingWakes) {
  testing::VirtualWorld w;
  // The name given here is what the "type" entry in the JSON refers to; the factory turns the
  // "target" field into the path to resolve.
  ComponentTypes::add("PathUser", [](const JsonNode& fields) {
    auto c = std::make_unique<PathUser>();
    c->path = fields.get("target").asString();
    return c;
  });
  auto outside = w.createObject("a");  // same name outside the copy: not taken
  auto json = JsonNode::parse(R"({"name":"root","components":[{"type":"PathUser","fields":{"target":"a/b"}}],
      "children":[{"name":"a","children":[{"name":"b"}]}]})");
  ASSERT_TRUE(json);
  TemplateNode root;
  ASSERT_TRUE(TemplateNode::FromJson(*json, root));
  // The path "a/b" starts below the root of the copy and does not name it: root, then its child a,
  // then b.
  auto object = instantiate(SceneTemplate("root", json->dump(), root));
  auto* user = object->getComponent<PathUser>();
  ASSERT_NE(user, nullptr);
  // True only if resolveObjectPaths ran first, because awake samples target at that moment and
  // never again.
  EXPECT_TRUE(user->resolvedBeforeAwake);
  ASSERT_TRUE(user->target);
  EXPECT_EQ(user->target->name(), "b");
  EXPECT_TRUE(user->target->transform().isChildOf(&object->transform()));
  // The registration is not tied to this test's world, so it is taken back by hand to keep it from
  // reaching later tests.
  ComponentTypes::remove("PathUser");
}

TEST(TimedCalls, RunOnceWhenDueSurviveDeactivationAndEndWithTheOwner) {
  testing::VirtualWorld w;
  auto o = w.createObject();
  auto& owner = o->addComponent<Plain>();
  std::vector<std::string> ran;
  // Calls are added out of due order to show that the delay decides: b at 0.2, a at 0.5, with c
  // cancelled before its 0.3.
  callLater(owner, "a", 0.5f, [&] { ran.push_back("a"); });
  callLater(owner, "b", 0.2f, [&] { ran.push_back("b"); });
  callLater(owner, "c", 0.3f, [&] { ran.push_back("c"); });
  cancelCall(owner, "c");
  EXPECT_TRUE(isCallPending(owner, "a"));
  EXPECT_FALSE(isCallPending(owner, "c"));
  // Switched off before anything is due, so each call that runs below ran on an inactive object.
  o->setActive(false);
  w.stepFor(0.25);
  EXPECT_EQ(ran, std::vector<std::string>{"b"});
  // The clock now stands at 0.55, past the 0.5 of a and also past the 0.3 at which the cancelled c
  // would have shown up.
  w.stepFor(0.3);
  EXPECT_EQ(ran, (std::vector<std::string>{"b", "a"}));
  EXPECT_FALSE(isCallPending(owner, "a"));

  callLater(owner, "late", 0.1f, [&] { ran.push_back("late"); });
  // The owner goes before the 0.1 is over; the 0.5 stepped next would have run "late", yet the
  // count stays at 2.
  destroy(o);
  w.stepFor(0.5);
  EXPECT_EQ(ran.size(), 2u);
}

TEST(SceneQuery, FindsByPathAndListsComponentsOfAType) {
  testing::VirtualWorld w;
  auto a = w.createObject("a");
  auto b1 = w.createObject("b");
  auto b2 = w.createObject("b");
  auto c = w.createObject("c");
  b1->transform().setParent(&a->transform());
  b2->transform().setParent(&a->transform());
  c->transform().setParent(&b2->transform());
  c->setActive(false);
  EXPECT_EQ(findByPath(w.world(), "a/b/c"), c.get());  // second b, the one with a c
  // The empty part between the slashes is skipped, and of two siblings with the same name the
  // first one wins.
  EXPECT_EQ(findByPath(w.world(), "a//b"), b1.get());
  EXPECT_EQ(findByPath(w.world(), "a/x"), nullptr);
  EXPECT_EQ(findByPath(w.world(), ""), nullptr);
  EXPECT_EQ(findChildByPath(*a, "b/c"), c.get());
  // Added to c before a, while a is expected first in the list: the order of adding does not
  // decide. The inactive c is listed too.
  c->addComponent<Plain>();
  a->addComponent<Plain>();
  auto all = componentsOf<Plain>(w.world());
  ASSERT_EQ(all.size(), 2u);
  EXPECT_EQ(&all[0]->sceneObject(), a.get());
  EXPECT_EQ(&all[1]->sceneObject(), c.get());
}

}  // namespace
}  // namespace harbor::engine
