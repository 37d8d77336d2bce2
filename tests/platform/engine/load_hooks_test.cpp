/*
 * Covers three walks over registered or live things: load hooks, the application quit message and
 * the search for a component by type. Hooks live in a process-wide list, while the other two walk
 * the objects of a virtual world, children included. The quit test also changes the world in the
 * middle of its walk.
 */
#include "platform/engine/load_hooks.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/engine/device.h"
#include "platform/engine/find_object.h"
#include "support/virtual_world.h"

namespace harbor::engine {
namespace {

// Shared by the hooks because they are plain functions without captures; the test clears it first.
std::vector<std::string> ran;
void first() { ran.push_back("first"); }
void second() {
  ran.push_back("second");
  // This runs while the hook list is being walked, so registering must be harmless at that moment.
  addLoadHook(&first);  // already there: not added again
}

TEST(LoadHooks, RunOnceInRegistrationOrderUntilReset) {
  ran.clear();
  addLoadHook(&first);
  addLoadHook(&second);
  addLoadHook(&first);
  runLoadHooks();
  runLoadHooks();
  EXPECT_EQ(ran, (std::vector<std::string>{"first", "second"}));
  resetLoadHooks();
  runLoadHooks();
  // Reset forgets that the hooks ran but keeps them registered, so both run again: 2 + 2 = 4.
  EXPECT_EQ(ran.size(), 4u);
}

class QuitListener : public Component {
 public:
  int quits = 0;
  bool destroyOthers = false;

 protected:
  void onApplicationQuit() override {
    ++quits;
    // The victim is looked up by name and destroyed immediately, so it disappears while the quit
    // message is still being delivered.
    if (destroyOthers)
      if (SceneObject* victim = sceneObject().world().find("B")) destroyImmediate(victim);
  }
};

TEST(ApplicationQuit, EveryLiveComponentHearsItOnceEvenWhenAHearerDestroysAnother) {
  testing::VirtualWorld world;
  auto& killer = world.createObject("A")->addComponent<QuitListener>();
  killer.destroyOthers = true;
  auto b = world.createObject("B");
  b->addComponent<QuitListener>();
  auto child = world.createObject("C");
  child->transform().setParent(&world.createObject("D")->transform());
  auto& nested = child->addComponent<QuitListener>();
  SendApplicationQuit();
  EXPECT_EQ(killer.quits, 1);
  EXPECT_EQ(nested.quits, 1);  // children hear it too
  EXPECT_FALSE(b);  // destroyed by the first hearer, never called after
}

TEST(FindObjectOfType, GivesTheFirstLiveComponentDepthFirst) {
  testing::VirtualWorld world;
  EXPECT_EQ(findObjectOfType<QuitListener>(), nullptr);
  auto parent = world.createObject("P");
  auto child = world.createObject("Child");
  child->transform().setParent(&parent->transform());
  auto& deep = child->addComponent<QuitListener>();
  world.createObject("Later")->addComponent<QuitListener>();
  EXPECT_EQ(findObjectOfType<QuitListener>(), &deep);
  // Removes the component alone; its object stays, and the search must go on to "Later".
  destroyImmediate(&deep);
  EXPECT_EQ(findObjectOfType<QuitListener>()->sceneObject().name(), "Later");
}

}  // namespace
}  // namespace harbor::engine
