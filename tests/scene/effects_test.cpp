// Effect components on virtual time: timed show and recycle, hit flashes, fades, dissolve, the
// rim envelope and the small per-frame effects.

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/coroutine_manager.h"
#include "platform/engine/render_data.h"
#include "scene/effects.h"
#include "support/virtual_world.h"

namespace harbor {
namespace {

using engine::Color;
using engine::Drawable;
using engine::Surface;
using engine::Vec3;

// Tests here build objects, let their components wake, advance the virtual clock with step and
// stepFor, and read the result back from surfaces, transforms or the object reference. Where a
// component reads its fields on waking, the object is made inactive, filled in and then activated,
// so that order matters. An object reference tests false once its object has been destroyed, which
// is how disappearance is checked.
class EffectsTest : public ::testing::Test, public testing::VirtualWorld {
 protected:
  // The lighting state is global. The keyword checks compare a complete set, so an entry left by
  // an earlier test would fail them.
  EffectsTest() { engine::GlobalLighting::reset(); }
  // An inactive object, so fields can be set before it wakes; activate() to start it.
  engine::Ref<engine::SceneObject> inactive(const std::string& name) {
    auto go = createObject(name);
    go->setActive(false);
    return go;
  }
  // Gives the object a drawable with a newly made shared surface, so two calls do not share
  // colours. The two colour properties differ in red, green and blue, which shows up a mix-up
  // between them.
  static Drawable& drawable(engine::SceneObject& go, engine::DrawableKind kind = engine::DrawableKind::Mesh) {
    auto shared = std::make_shared<Surface>("shader");
    shared->setColor("_MainColor", {0.1f, 0.2f, 0.3f, 1});
    shared->setColor("_Color", {1, 0.5f, 0.25f, 1});
    return go.addComponent<Drawable>(kind, shared);
  }
};

TEST_F(EffectsTest, BaseEffectMonoShowsLateAndRecycles) {
  // shownBy and goneBy count seconds from activation. The recycle delay starts when the object is
  // shown: spawn 0.5 with recycle 1 is gone at 1.5, not at 1.
  struct Case {
    float spawn, recycle;
    bool hiddenAtStart;
    double shownBy, goneBy;  // < 0: never
  };
  for (const Case& c : {Case{0, -1, false, 0, -1}, Case{0.5f, 1, true, 0.5, 1.5}, Case{0, 1, false, 0, 1},
                        Case{0.5f, -1, true, 0.5, -1}}) {
    SCOPED_TRACE(::testing::Message() << c.spawn << " / " << c.recycle);
    auto go = inactive("fx");
    auto& fx = go->addComponent<BaseEffectMono>();
    fx.SpawnDelay = c.spawn;
    fx.RecycleDelay = c.recycle;
    go->setActive(true);
    step();
    // Waiting hides the object but must not destroy it. The assertion also guards the dereference
    // below.
    ASSERT_TRUE(go);
    EXPECT_EQ(go->activeSelf(), !c.hiddenAtStart);
    // Samples are taken about 0.1 s to either side of a deadline, since a change lands on a frame
    // and not exactly on the mark.
    stepFor(c.shownBy + 0.1);
    ASSERT_TRUE(go);
    EXPECT_TRUE(go->activeSelf());
    if (c.goneBy < 0) {
      stepFor(5);
      EXPECT_TRUE(go);
      engine::destroy(go);
      step();
    } else {
      // For 0.5 / 1 this adds 0.8 to the 0.6 already waited: about 1.4, still before 1.5. The next
      // 0.3 crosses it.
      stepFor(c.goneBy - c.shownBy - 0.2);
      EXPECT_TRUE(go);
      stepFor(0.3);
      EXPECT_FALSE(go);
    }
  }
}

TEST_F(EffectsTest, OverlappingFlashesRestoreTheColourFromBefore) {
  // Made before the hero wakes, so the manager is there when the flashes are scheduled.
  createObject("scheduler")->addComponent<CoroutineManager>();
  auto go = inactive("hero");
  Drawable& body = drawable(*go);
  auto part = createObject("part");
  part->transform().setParent(&go->transform());
  Drawable& arm = drawable(*part);
  // Unlike the body's colour, so the later check can tell the first drawable's colour from the
  // arm's own.
  arm.surface()->setColor("_MainColor", {0.9f, 0.9f, 0.9f, 1});
  auto sparks = createObject("sparks");
  sparks->transform().setParent(&go->transform());
  Drawable& spark = drawable(*sparks, engine::DrawableKind::Particle);
  sparks->addComponent<engine::ParticleEmitter>();
  auto& effect = go->addComponent<ChangeColorEffect>();
  const Color red{1, 0, 0, 1}, white{1, 1, 1, 1};
  // Delay, colour, duration: red covers 0.1 to 0.6 s and white 0.3 to 0.8 s. The samples at about
  // 0.2, 0.4 and 0.9 s fall in red alone, in the overlap and after both.
  effect.colorEfts = {{0.1f, red, 0.5f}, {0.3f, white, 0.5f}};
  go->setActive(true);
  step();
  EXPECT_EQ(effect.corIds.size(), 2u);
  // Body, arm and the particle drawable are collected, although the particle one is left untouched
  // below.
  EXPECT_EQ(effect.renders.size(), 3u);

  stepFor(0.2);
  EXPECT_EQ(body.surface()->getColor("_MainColor"), red);
  EXPECT_EQ(body.surface()->getFloat("_IsHit"), 1);
  EXPECT_EQ(arm.surface()->getColor("_MainColor"), red);
  stepFor(0.2);  // the second flash starts while the first shows
  EXPECT_EQ(body.surface()->getColor("_MainColor"), white);
  stepFor(0.5);
  // The stored colour must predate the first flash. Sampling it when white starts would pick up
  // red and leave the hero tinted.
  EXPECT_EQ(effect.originColor, (Color{0.1f, 0.2f, 0.3f, 1}));
  // Kept: every drawable takes the first one's colour back.
  EXPECT_EQ(body.surface()->getColor("_MainColor"), (Color{0.1f, 0.2f, 0.3f, 1}));
  EXPECT_EQ(arm.surface()->getColor("_MainColor"), (Color{0.1f, 0.2f, 0.3f, 1}));
  EXPECT_EQ(body.surface()->getFloat("_IsHit"), 0);
  EXPECT_FALSE(spark.hasOwnSurface());  // particles never touched
  // Flashes write to the drawable's own surface, so the shared one keeps its colour.
  EXPECT_EQ(body.sharedSurface->getColor("_MainColor"), (Color{0.1f, 0.2f, 0.3f, 1}));

  // No entries: no task.
  auto plain = createObject("plain");
  drawable(*plain);
  auto& none = plain->addComponent<ChangeColorEffect>();
  step();
  EXPECT_TRUE(none.corIds.empty());
  EXPECT_TRUE(none.renders.empty());
}

TEST_F(EffectsTest, FlashesStopWithTheComponentAndLeaveTheColourOn) {
  createObject("scheduler")->addComponent<CoroutineManager>();
  auto go = inactive("hero");
  Drawable& body = drawable(*go);
  auto& effect = go->addComponent<ChangeColorEffect>();
  effect.colorEfts = {{0, {1, 0, 0, 1}, 1}};
  go->setActive(true);
  stepFor(0.2);
  // At about 0.2 s the one-second flash is still showing. Removing the component also drops the
  // pending restore, so the hit flag is still 1 two seconds later.
  engine::destroy(&effect);
  stepFor(2);
  EXPECT_EQ(body.surface()->getFloat("_IsHit"), 1);
}

TEST_F(EffectsTest, FadeInOutWritesAlphaThenDestroysItsObject) {
  auto go = createObject("fading");
  Drawable& mesh = drawable(*go);
  go->addComponent<FadeInOut>();
  step();  // started at this frame's time
  struct Mark {
    double at;
    float alpha;
  };
  double passed = 0;
  // Both marks fit alpha = 2 - elapsed seconds: 1.5 at 0.5 s and 0.5 at 1.5 s. Values above 1 are
  // written unclamped. The tolerance absorbs the frame length.
  for (const Mark& m : {Mark{0.5, 1.5f}, Mark{1.5, 0.5f}}) {
    SCOPED_TRACE(m.at);
    stepFor(m.at - passed);
    passed = m.at;
    EXPECT_NEAR(mesh.surface()->getColor("_Color").a, m.alpha, 0.05f);
    EXPECT_NEAR(mesh.surface()->getColor("_OutlineColor").a, m.alpha, 0.05f);
    // Green still has its starting value: the fade replaces alpha and keeps the colour.
    EXPECT_EQ(mesh.surface()->getColor("_Color").g, 0.5f);
  }
  // Reaches about 2.1 s, just past the point where alpha gets to zero and the object goes.
  stepFor(0.6);
  EXPECT_FALSE(go);

  auto bare = createObject("bare");
  auto& fade = bare->addComponent<FadeInOut>();
  step();
  // With no drawable to fade, the component switches itself off.
  EXPECT_FALSE(fade.enabled());
}

TEST_F(EffectsTest, DissolveWithEqualBoundsStepsByAHundredthOfASecond) {
  auto go = inactive("dissolving");
  Drawable& mesh = drawable(*go);
  auto& dissolve = go->addComponent<DissolveCtr>();
  dissolve.startTime = 0;
  dissolve.endTime = 0;
  go->setActive(true);
  step(0.1f);
  // A frame writes the amount worked out on the frame before: 0 now, while v already holds 10 for
  // the next write.
  EXPECT_EQ(mesh.surface()->getFloat("_Amount"), 0);
  EXPECT_NEAR(dissolve.v, 10, 1e-3f);  // 0.1 / 0.01
  step(0.1f);
  EXPECT_NEAR(mesh.surface()->getFloat("_Amount"), 10, 1e-3f);
  EXPECT_NEAR(dissolve.t, 0.1f, 1e-6f);  // t stops once past endTime

  auto bare = createObject("bare");
  bare->addComponent<DissolveCtr>().startTime = 0;
  step(0.1f);  // no surface: nothing written, nothing fails
}

TEST_F(EffectsTest, RimEnvelopeAroundEachBound) {
  // Expected values follow the summed frame time. At 0.5 s the rise gives 2 * 0.5 = 1; at exactly
  // 1 s the value is still 1, and the next frame shows the full 2. With fade-out 1, the fall
  // subtracts the frame time from the running value: 2 - 0.5 = 1.5, then 0.5, then -0.5. With
  // fade-out 0 it drops straight to 0.
  struct Case {
    float fadeOut;
    std::vector<std::pair<float, float>> frames;  // frame time, expected "_AllPower"
  };
  // Str 2, FadeIn 1, Stay 1; frames of 0.5 s land exactly on the bounds.
  const std::vector<Case> cases = {
      {1, {{0.5f, 1}, {0.5f, 1}, {0.5f, 2}, {0.5f, 2}, {0.5f, 1.5f}, {1, 0.5f}, {1, -0.5f}}},
      {0, {{0.5f, 1}, {0.5f, 1}, {0.5f, 2}, {0.5f, 2}, {0.5f, 0}, {1, 0}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fadeOut);
    auto go = inactive("rim");
    Drawable& mesh = drawable(*go);
    auto& rim = go->addComponent<SM_TransRimShaderInOut>();
    rim.Str = 2;
    rim.FadeOut = c.fadeOut;
    go->setActive(true);
    // The settings are captured on activation, before any frame, with strength first and fade-out
    // last.
    EXPECT_EQ(rim.values, (std::array<float, 4>{2, 1, 1, c.fadeOut}));
    // A zero-length frame starts the component without moving its clock, so the envelope begins at
    // 0.
    step(0);
    EXPECT_EQ(mesh.surface()->getFloat("_AllPower"), 0);
    for (auto [dt, expected] : c.frames) {
      step(dt);
      EXPECT_FLOAT_EQ(mesh.surface()->getFloat("_AllPower"), expected) << rim.mTimeGoes;
    }
    rim.FadeIn = 7;
    // Reset takes the captured settings back, so the 7 written above is lost, and rewinds strength
    // and time.
    rim.reset();
    EXPECT_EQ(rim.FadeIn, 1);
    EXPECT_EQ(rim.mCurrStr, 2);
    EXPECT_EQ(rim.mTimeGoes, 0);
    engine::destroy(go);
    step();
  }
}

TEST_F(EffectsTest, SmallEffects) {
  // Image scrolling with time.
  auto scroller = createObject("scroll");
  Drawable& water = drawable(*scroller);
  scroller->addComponent<UVAnim>();
  stepFor(1);
  // Read after stepping, because the offset is the engine clock times 0.5 on both axes.
  const float now = static_cast<float>(engine::Time::time());
  EXPECT_FLOAT_EQ(water.surface()->mainTextureOffset.x, now * 0.5f);
  EXPECT_FLOAT_EQ(water.surface()->mainTextureOffset.y, now * 0.5f);
  createObject("no drawable")->addComponent<UVAnim>();
  step();

  // Spinning in its own space.
  auto spinner = createObject("spin");
  spinner->addComponent<SelfRotate>().y = 90;
  // The field is in degrees per second: 90 * 0.5 s = 45.
  step(0.5f);
  EXPECT_NEAR(spinner->transform().localEulerAngles().y, 45, 1e-3f);

  // Sorting layer at creation already.
  auto floor = inactive("floor");
  Drawable& tile = drawable(*floor);
  floor->addComponent<SortingLayer>();
  floor->setActive(true);
  EXPECT_EQ(tile.sortingLayerName, "Floor");
  EXPECT_EQ(tile.sortingOrder, 100);
  // A value changed from outside is put back by the next frame.
  tile.sortingOrder = 3;
  step();
  EXPECT_EQ(tile.sortingOrder, 100);

  // Particle scale on every emitter below, other objects untouched.
  auto fx = inactive("fx");
  auto emitter = createObject("emitter");
  emitter->transform().setParent(&fx->transform());
  emitter->addComponent<engine::ParticleEmitter>();
  emitter->transform().setLocalScale({5, 5, 5});
  auto other = createObject("other");
  other->transform().setParent(&fx->transform());
  fx->addComponent<RoParticleScaler>().ScaleSize = 2;
  fx->setActive(true);
  // The size replaces the emitter's scale: 5 becomes 2, not 10.
  EXPECT_EQ(emitter->transform().localScale(), Vec3(2, 2, 2));
  EXPECT_EQ(other->transform().localScale(), Vec3(1, 1, 1));

  // Keywords follow the enabled state, from creation on.
  auto& keywords = engine::GlobalLighting::current().shaderKeywords;
  auto sea = inactive("sea");
  auto& displace = sea->addComponent<GerstnerDisplace>();
  // Disabled before waking, the component must still publish its off keyword. The exact set
  // comparisons also show that switching removes the opposite keyword, and that deactivating the
  // object counts as disabling.
  displace.setEnabled(false);
  sea->setActive(true);
  EXPECT_EQ(keywords, (std::set<std::string>{"DISPLACEMENT_OFF"}));
  displace.setEnabled(true);
  EXPECT_EQ(keywords, (std::set<std::string>{"DISPLACEMENT_ON"}));
  sea->setActive(false);
  EXPECT_EQ(keywords, (std::set<std::string>{"DISPLACEMENT_OFF"}));
}

}  // namespace
}  // namespace harbor
