// Timeline clips and PlaySound: loads balanced by returns in any order of start, stop and
// sequence death, the sound setting, node lookup by path, the default move, overlapping sounds.

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/coroutine_manager.h"
#include "platform/engine/application.h"
#include "platform/engine/clip_player.h"
#include "platform/engine/prefs.h"
#include "platform/engine/scene_query.h"
#include "platform/engine/sound_player.h"
#include "scene/play_sound.h"
#include "scene/playable_clips.h"
#include "support/rescache_fixture.h"

namespace harbor {
namespace {

using engine::Vec3;

// Clips are exercised in two ways: through a SequencePlayer on the director, where stepping the
// world starts and ends them, or as bare behaviours whose onClipStart and onClipStop the test
// calls itself. What a clip did is judged from outside it: the reference counts of the bundles,
// the root objects named kPlayableSoundObject, the history of a ClipPlayer, and transform
// positions. The base classes are built before the fixture's own constructor body, so the world
// and its bundle helpers are ready when that body creates the director.
class ClipTest : public ::testing::Test, public testing::ResCacheWorld {
 protected:
  ClipTest() {
    // The setting is reached through static calls and belongs to no fixture, so a value written by
    // one test would still be there for the next. It is cleared here and again in the destructor.
    engine::Prefs::deleteKey(kSoundSettingPref);
    addBundle("prop");
    // The file is written as boom.9 but asked for as boom in the tests. The asset inside is of
    // type Audio and has the same name as its bundle.
    writeBack("boom.9", engine::BundleWriter("boom").add(engine::AssetType::Audio, "boom", "pcm").bytes());
    director = world.createObject("director");
    player = &director->addComponent<timeline::SequencePlayer>();
  }
  ~ClipTest() override { engine::Prefs::deleteKey(kSoundSettingPref); }

  // The cast is not checked, so Behaviour must be the type this asset really creates. Ownership
  // moves from the returned pointer to the new one, and no sequence knows the result: only the
  // test starts or stops it.
  template <class Behaviour>
  std::unique_ptr<Behaviour> build(timeline::ClipAsset& asset) {
    auto b = asset.createBehaviour(*player, *director);
    return std::unique_ptr<Behaviour>(static_cast<Behaviour*>(b.release()));
  }
  // Plays one clip of [0, length) on the director.
  void playClip(std::shared_ptr<timeline::ClipAsset> asset, double length = 1) {
    // Each call replaces the player's sequence with a new one, but the asset stays shared with the
    // caller, so a test can read back or change its fields between plays.
    auto seq = std::make_shared<timeline::Sequence>();
    seq->clips = {{0, length, std::move(asset)}};
    player->sequence = seq;
    player->play();
  }
  // Counts roots only, each comparison adding 0 or 1.
  size_t soundObjects() {
    size_t n = 0;
    for (auto* root : world->roots()) n += root->name() == kPlayableSoundObject;
    return n;
  }

  engine::Ref<engine::SceneObject> director;
  // Owned by the director object, so it is valid only while that object lives.
  timeline::SequencePlayer* player = nullptr;
};

TEST_F(ClipTest, AnyOrderOfStartStopAndDeathLeavesReferencesAsBefore) {
  struct Case {
    const char* name;
    std::vector<char> steps;  // s start, p stop, d destroy the behaviour's sequence
  } cases[] = {
      {"start stop", {'s', 'p'}},         {"start start stop", {'s', 's', 'p'}}, {"stop alone", {'p'}},
      {"start stop stop", {'s', 'p', 'p'}}, {"start death", {'s', 'd'}},         {"start stop death", {'s', 'p', 'd'}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto addGo = std::make_shared<AddGoPlayableAsset>();
    addGo->goResName = "prop";
    auto audio = std::make_shared<PlayAudioPlayableAsset>();
    audio->audioResName = "boom";
    auto seq = std::make_shared<timeline::Sequence>();
    seq->clips = {{0, 10, addGo}, {0, 10, audio}};
    auto host = world.createObject("host");
    auto& p = host->addComponent<timeline::SequencePlayer>();
    p.sequence = seq;
    // Stays false only for "stop alone", where play is never called. That case therefore also
    // calls onClipStop on behaviours built directly.
    bool built = false;
    for (char step : c.steps) {
      if (step == 's') {
        p.play();
        built = true;
      } else if (step == 'p') {
        p.stop();
      } else {
        engine::destroy(host);
        // The step lets the destruction go through, so that the behaviours have ended before the
        // counts are read.
        world.step();
      }
    }
    if (!built) {
      // A stop without a start, on bare behaviours.
      build<AddGoPlayableBeheviour>(*addGo)->onClipStop();
      build<PlayAudioPlayableBehaviour>(*audio)->onClipStop();
    }
    // A Ref tests false once its object is destroyed, so the cases with a 'd' step do not destroy
    // the host twice.
    if (host) engine::destroy(host);
    world.step();
    // Nothing held: the count is back to 0, or the bundle was never loaded.
    for (const char* name : {"prop", "boom"}) {
      int n = refs(name);
      EXPECT_TRUE(n == 0 || n == -1000) << name << " " << n;
    }
    EXPECT_EQ(soundObjects(), 0u);
    EXPECT_EQ(world->find("prop"), nullptr);
  }
}

TEST_F(ClipTest, AddGoPlacesTheObjectUnderItsNodeAndTakesOneReference) {
  auto stage = world.createObject("stage");
  auto node = world.createObject("slot");
  node->transform().setParent(&stage->transform());
  node->transform().setLocalPosition({3, 0, 0});
  player->resolver.set("slot", &node->transform());
  auto asset = std::make_shared<AddGoPlayableAsset>();
  asset->goResName = "prop";
  asset->path = "old/path";
  // Both a node id and a path are given; the resolved node wins and the stale path is replaced.
  asset->parentNode.id = "slot";
  playClip(asset);
  EXPECT_EQ(asset->path, "stage/slot");  // rewritten from the resolved node
  ASSERT_EQ(node->transform().childCount(), 1u);
  // Zero is the local position, so the object stands exactly on the node, at (3, 0, 0) in the
  // world.
  EXPECT_EQ(node->transform().child(0)->localPosition(), Vec3::zero());
  EXPECT_EQ(refs("prop"), 1);
  // The clip has the default length of 1, so 1.1 seconds take it past its end.
  world.stepFor(1.1);
  EXPECT_EQ(node->transform().childCount(), 0u);
  EXPECT_EQ(refs("prop"), 0);
}

TEST_F(ClipTest, SoundSettingZeroNeitherLoadsNorPlays) {
  engine::Prefs::setInt(kSoundSettingPref, 0);
  auto asset = std::make_shared<PlayAudioPlayableAsset>();
  asset->audioResName = "boom";
  auto b = build<PlayAudioPlayableBehaviour>(*asset);
  b->onClipStart();
  EXPECT_FALSE(b->loaded);
  EXPECT_FALSE(loaded("boom"));
  EXPECT_EQ(soundObjects(), 0u);
  b->onClipStop();
  // A stop after a skipped start must not give back a resource that was never taken; doing so
  // would log this message.
  EXPECT_FALSE(log.contains("退还资源不在资源列表里"));
  EXPECT_EQ(log.count(engine::LogType::Warning), 0u);
}

TEST_F(ClipTest, OverlappingSoundClipsEachStopTheirOwnSound) {
  auto asset = std::make_shared<PlayAudioPlayableAsset>();
  asset->audioResName = "boom";
  asset->loop = true;
  // Both clips share one asset, so the sound being played has to be remembered per behaviour, not
  // per asset.
  auto seq = std::make_shared<timeline::Sequence>();
  // The later clip ends first: its stop must not take the earlier clip's sound.
  seq->clips = {{0, 2, asset}, {0.5, 0.5, asset}};
  player->sequence = seq;
  player->play();
  // Taken while only the clip at 0 has begun, so it identifies the earlier clip's sound object for
  // the checks below.
  engine::Ref<engine::SceneObject> first(world->find(kPlayableSoundObject));
  ASSERT_TRUE(first);
  world.step(0.6f);
  EXPECT_EQ(soundObjects(), 2u);
  EXPECT_EQ(refs("boom"), 2);
  // Time is now 1.1. The second clip ran from 0.5 to 1.0, while the first runs until 2.
  world.step(0.5f);  // the second ends
  ASSERT_EQ(soundObjects(), 1u);
  ASSERT_TRUE(first);
  auto* sound = first->getComponent<engine::SoundPlayer>();
  ASSERT_NE(sound, nullptr);
  EXPECT_TRUE(sound->isPlaying());
  EXPECT_TRUE(sound->loop);
  EXPECT_EQ(refs("boom"), 1);
  world.step(1.0f);
  EXPECT_EQ(soundObjects(), 0u);
  EXPECT_EQ(refs("boom"), 0);
}

TEST_F(ClipTest, AnimationNodeIsFoundByPathUnlessRenamed) {
  auto stage = world.createObject("stage");
  auto actor = world.createObject("actor");
  actor->transform().setParent(&stage->transform());
  auto body = world.createObject("body");
  body->transform().setParent(&actor->transform());
  auto& anim = body->addComponent<engine::ClipPlayer>();
  auto asset = std::make_shared<PlayAniPlayableAsset>();
  asset->aniName = "wave";
  // The path names the actor, but the ClipPlayer sits on its child body, so the lookup has to go
  // on below the node it finds.
  asset->path = "stage/actor";
  playClip(asset);
  ASSERT_EQ(anim.history().size(), 1u);
  EXPECT_EQ(anim.history()[0], (engine::ClipPlayer::Played{"wave", 0.15f}));

  asset->fadeTime = 0;
  // With the node renamed the path leads nowhere: the play is dropped and logged, and the history
  // keeps its single entry.
  actor->setName("actor2");
  playClip(asset);
  EXPECT_EQ(anim.history().size(), 1u);
  EXPECT_TRUE(log.contains(std::string(kNodeNotFound) + "stage/actor"));
  actor->setName("actor");
  playClip(asset);
  // A fade time of 0 is passed on as it is, not replaced by the 0.15 seen in the first play.
  EXPECT_EQ(anim.history().back(), (engine::ClipPlayer::Played{"wave", 0}));
}

TEST_F(ClipTest, DefaultMoveRunsOneSecondLinearThenPlaysTheEndAnimation) {
  auto node = world.createObject("runner");
  auto& anim = node->addComponent<engine::ClipPlayer>();
  player->resolver.set("runner", &node->transform());
  auto asset = std::make_shared<TweenMovePlayableAsset>();
  asset->parentNode.id = "runner";
  asset->moveAniName = "run";
  asset->moveEndAni = "idle";
  asset->movePath = {{4, 0, 0}};
  playClip(asset, 5);
  EXPECT_EQ(anim.current(), "run");
  // The move takes one second although the clip lasts 5, so half a second covers half of the 4
  // units.
  world.step(0.5f);
  EXPECT_NEAR(node->transform().position().x, 2, 1e-4f);
  world.step(0.5f);
  EXPECT_NEAR(node->transform().position().x, 4, 1e-4f);
  EXPECT_EQ(anim.current(), "idle");

  // Stopped mid-move: killed where it is, no end animation.
  node->transform().setPosition(Vec3::zero());
  playClip(asset, 0.5);
  world.step(0.25f);
  // This step runs from 0.25 to 0.55 and so crosses the clip's end at 0.5. The position is read
  // afterwards instead of being worked out, and must then stay exactly the same.
  world.step(0.3f);
  float x = node->transform().position().x;
  world.stepFor(1);
  EXPECT_EQ(node->transform().position().x, x);
  EXPECT_EQ(anim.current(), "run");
}

TEST_F(ClipTest, ClipsDoNothingOutsidePlayMode) {
  auto asset = std::make_shared<AddGoPlayableAsset>();
  asset->goResName = "prop";
  auto b = build<AddGoPlayableBeheviour>(*asset);
  engine::Application::setPlaying(false);
  b->onClipStart();
  // Play mode is a static setting, so it is switched back on before anything else uses it.
  engine::Application::setPlaying(true);
  EXPECT_FALSE(b->loaded);
  EXPECT_FALSE(loaded("prop"));
}

TEST_F(ClipTest, PlaySoundPlaysNowOrLaterAndReturnsWhenDestroyed) {
  auto now = world.createObject("now");
  auto& sound = now->addComponent<PlaySound>();
  // The fields are filled in after the component is added, which works because the sound is not
  // started before the next step.
  sound.snd = "boom";
  sound.loop = true;
  world.step();
  ASSERT_TRUE(sound.source);
  EXPECT_TRUE(sound.source->isPlaying());
  EXPECT_EQ(refs("boom"), 1);

  auto later = world.createObject("later");
  auto& delayed = later->addComponent<PlaySound>();
  delayed.snd = "boom";
  delayed.delay = 0.5f;
  world.step();
  EXPECT_FALSE(delayed.loaded);
  world.stepFor(0.6);
  EXPECT_TRUE(delayed.loaded);
  EXPECT_EQ(refs("boom"), 2);

  // Destroyed before its delayed play: nothing is loaded afterwards.
  auto never = world.createObject("never");
  auto& cancelled = never->addComponent<PlaySound>();
  cancelled.snd = "boom";
  cancelled.delay = 0.5f;
  world.step();
  engine::destroy(never);
  world.stepFor(1);
  // Still the two references of the first two objects, one each; the cancelled one added none.
  EXPECT_EQ(refs("boom"), 2);

  engine::Ref<engine::SoundPlayer> source = sound.source;
  engine::destroy(now);
  world.step();
  EXPECT_EQ(refs("boom"), 1);
  engine::destroy(later);
  world.step();
  EXPECT_EQ(refs("boom"), 0);

  // No such sound: nothing plays, the failed load is still given back (and logged).
  auto missing = world.createObject("missing");
  auto& silent = missing->addComponent<PlaySound>();
  silent.snd = "nothing";
  world.step();
  // The flag is set even though the load failed, so it tells that a return is due, not that there
  // is a sound.
  EXPECT_TRUE(silent.loaded);
  EXPECT_FALSE(silent.source);
  EXPECT_EQ(missing->getComponent<engine::SoundPlayer>(), nullptr);
  engine::destroy(missing);
  world.step();
}

}  // namespace
}  // namespace harbor
