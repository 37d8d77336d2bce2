// The fixed step on virtual time, and contacts and overlaps reported by the caller.

#include "platform/engine/physics.h"

#include <gtest/gtest.h>

#include <cmath>

#include <algorithm>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/engine/console_log.h"
#include "platform/engine/world.h"
#include "support/virtual_world.h"

namespace harbor::engine {
namespace {

using harbor::testing::VirtualWorld;

// Records what it hears as "tag:event:other object".
class Listener : public Component {
 public:
  // Holds the "update" entries as well, which mark where each frame ends relative to the contact
  // events.
  std::vector<std::string> heard;
  int steps = 0;
  bool throwOnStay = false;

 protected:
  void physicsStep() override { ++steps; }
  void update() override { heard.push_back("update"); }
  void contactBegan(const Contact& c) override { add("began", c.other.get()); }
  void contactStays(const Contact& c) override {
    add("stays", c.other.get());
    // Thrown after the event is recorded, so the list shows the call even though the hook failed.
    if (throwOnStay) throw std::runtime_error("stay failed");
  }
  void contactEnded(const Contact& c) override { add("ended", c.other.get()); }
  void overlapBegan(Collider& other) override { add("enter", &other); }
  void overlapStays(Collider& other) override { add("inside", &other); }
  void overlapEnded(Collider& other) override { add("left", &other); }

 private:
  void add(const char* what, Collider* other) {
    heard.push_back(std::string(what) + ":" + (other ? other->sceneObject().name() : "?"));
  }
};

class PhysicsTest : public ::testing::Test {
 protected:
  // Members are built in this order: the world first, then its objects, then their components. The
  // references point into live components, so they must not be used once their object is
  // destroyed.
  VirtualWorld world;
  Ref<SceneObject> rock = world.createObject("rock");
  Ref<SceneObject> crate = world.createObject("crate");
  Collider& rockCollider = rock->addComponent<Collider>();
  Collider& crateCollider = crate->addComponent<Collider>();
  Listener& onRock = rock->addComponent<Listener>();
  Listener& onCrate = crate->addComponent<Listener>();
  Physics& physics = world->physics();
};

TEST_F(PhysicsTest, FixedStepsFollowGameTime) {
  struct Case {
    const char* what;
    float timeScale;
    float frame;
    int frames;
    int steps;
  };
  // Steps are scaled time divided by 0.02 s. Eight short frames give 8 * 0.005 = 0.04 s, so 2
  // steps; slow motion gives 10 * 0.02 * 0.5 = 0.1 s, so 5. The capped frame counts as 1/3 s,
  // which holds 16 whole steps.
  const Case cases[] = {
      {"frames of the step's length", 1, 0.02f, 50, 50},
      {"short frames", 1, 0.005f, 8, 2},
      {"a long frame is capped", 1, 2.0f, 1, 16},  // 1/3 s of 0.02 s steps
      {"paused", 0, 0.02f, 10, 0},
      {"slow motion", 0.5f, 0.02f, 10, 5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    VirtualWorld w;
    auto obj = w.createObject();
    auto& l = obj->addComponent<Listener>();
    w->setTimeScale(c.timeScale);
    w.steps(c.frames, c.frame);
    EXPECT_EQ(l.steps, c.steps);
  }
  // A time scale that is no number steps nothing, and the steps resume once it is one again.
  VirtualWorld w;
  auto obj = w.createObject();
  auto& l = obj->addComponent<Listener>();
  // Had the ten frames been added to the stored time, it would stay NaN, since NaN plus anything
  // is NaN, and the five normal frames below would step nothing.
  w->setTimeScale(std::nanf(""));
  w.steps(10, 0.02f);
  w->setTimeScale(1);
  w.steps(5, 0.02f);
  EXPECT_EQ(l.steps, 5);
}

TEST_F(PhysicsTest, ContactBeginsLastsEachStepAndEnds) {
  physics.beginContact(rockCollider, crateCollider, {1, 0, 0}, {0, -2, 0});
  // The pair counts as the same contact in either order; a second entry would double each "stays".
  physics.beginContact(crateCollider, rockCollider);  // lasts already: nothing
  // Each frame is as long as one fixed step, so it brings one "stays" and then one "update".
  world.steps(3, 0.02f);
  physics.endContact(crateCollider, rockCollider);
  physics.endContact(crateCollider, rockCollider);  // ended already: nothing
  world.step(0.02f);
  // Begin and end are reported inside the calls themselves, before the next step, so "ended" comes
  // ahead of the last "update".
  const std::vector<std::string> rockHeard = {"began:crate", "stays:crate", "update", "stays:crate", "update",
                                              "stays:crate", "update", "ended:crate", "update"};
  EXPECT_EQ(onRock.heard, rockHeard);
  EXPECT_EQ(onCrate.heard.front(), "began:rock");
  // Index 0 is "began" and three frames of two entries fill 1 to 6, which puts "ended" at 7.
  EXPECT_EQ(onCrate.heard[6], "update");
  EXPECT_EQ(onCrate.heard[7], "ended:rock");
  EXPECT_EQ(physics.lasting(), 0u);
}

TEST_F(PhysicsTest, OverlapTellsBothSidesOfTheOther) {
  // One trigger is enough: the rock's collider is left as it was, and its object still hears the
  // events.
  crateCollider.isTrigger = true;
  physics.beginOverlap(crateCollider, rockCollider);
  world.step(0.02f);
  physics.endOverlap(crateCollider, rockCollider);
  EXPECT_EQ(onCrate.heard, (std::vector<std::string>{"enter:rock", "inside:rock", "update", "left:rock"}));
  EXPECT_EQ(onRock.heard, (std::vector<std::string>{"enter:crate", "inside:crate", "update", "left:crate"}));
}

TEST_F(PhysicsTest, GoneOrSilentSidesAndThrowingHooks) {
  LogCapture log;
  onRock.throwOnStay = true;
  onCrate.setEnabled(false);
  physics.beginContact(rockCollider, crateCollider);
  world.step(0.02f);
  // Must be read before the crate is destroyed below, because the reference dies with it.
  EXPECT_EQ(onCrate.heard, std::vector<std::string>{});  // disabled: hears nothing
  // The exception is caught and logged, so the frame carries on to the rock's update.
  EXPECT_TRUE(log.contains("stay failed"));
  destroy(crate.get());
  // The crate still exists during this frame, so the contact lasts through it; the frame after
  // finds one side gone and drops the pair.
  world.step(0.02f);  // destroyed at the end of this frame
  world.step(0.02f);  // dropped without an end
  EXPECT_EQ(physics.lasting(), 0u);
  EXPECT_EQ(onRock.heard.back(), "update");
  EXPECT_EQ(std::count(onRock.heard.begin(), onRock.heard.end(), "ended:crate"), 0);
}

}  // namespace
}  // namespace harbor::engine
