// Sequence player: clip starts and stops as time enters and leaves clips, on stop and on death.

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/engine/scene_object.h"
#include "platform/timeline/sequence.h"
#include "support/virtual_world.h"

namespace harbor::timeline {
namespace {

// Assets and the behaviours they create hold references to one Recorder, so the events of
// different clips land in one list and their order can be compared.
struct Recorder {
  std::vector<std::string> events;
};

class RecordingBehaviour final : public ClipBehaviour {
 public:
  RecordingBehaviour(Recorder& r, std::string name) : m_r(r), m_name(std::move(name)) {}
  void onClipStart() override { m_r.events.push_back("start " + m_name); }
  void onClipStop() override { m_r.events.push_back("stop " + m_name); }

 private:
  Recorder& m_r;
  std::string m_name;
};

class RecordingAsset final : public ClipAsset {
 public:
  RecordingAsset(Recorder& r, std::string name) : m_r(r), m_name(std::move(name)) {}
  ExposedReference<engine::SceneObject> target;
  std::string resolvedName;
  // Looks the reference up in the player's resolver and keeps the name found, which lets a test
  // see that an id led to the right object. With no match resolvedName stays empty, and the
  // behaviour is created all the same.
  std::unique_ptr<ClipBehaviour> createBehaviour(SequencePlayer& player, engine::SceneObject&) override {
    if (auto* t = target.resolve(player.resolver)) resolvedName = t->name();
    return std::make_unique<RecordingBehaviour>(m_r, m_name);
  }

 private:
  Recorder& m_r;
  std::string m_name;
};

TEST(SequencePlayer, StartsAndStopsClipsAsTimePasses) {
  testing::VirtualWorld w;
  Recorder rec;
  auto seq = std::make_shared<Sequence>();
  auto a = std::make_shared<RecordingAsset>(rec, "a");
  a->target.id = "hero";
  // Clip a runs from 0 to 1 and b from 0.5 to 1.5, so both play between 0.5 and 1, and the
  // sequence lasts 1.5.
  seq->clips = {{0, 1, a}, {0.5, 1, std::make_shared<RecordingAsset>(rec, "b")}};
  auto o = w.createObject("director");
  auto hero = w.createObject("Hero");
  auto& player = o->addComponent<SequencePlayer>();
  // This has to precede play(): the resolved name is checked straight after it, with no step in
  // between.
  player.resolver.set("hero", hero.get());
  player.sequence = seq;
  player.play();
  EXPECT_EQ(a->resolvedName, "Hero");
  EXPECT_EQ(rec.events, std::vector<std::string>{"start a"});
  // Time 0.6 is past b's start at 0.5 but short of a's end at 1.
  w.step(0.6f);
  EXPECT_EQ(rec.events, (std::vector<std::string>{"start a", "start b"}));
  // Time 1.1 is past a's end, while b has 0.4 left.
  w.step(0.5f);
  EXPECT_EQ(rec.events, (std::vector<std::string>{"start a", "start b", "stop a"}));
  // Time 1.6 is past the end of the last clip, which also ends the playing.
  w.step(0.5f);
  EXPECT_EQ(rec.events.back(), "stop b");
  EXPECT_FALSE(player.isPlaying());
  EXPECT_EQ(seq->duration(), 1.5);
}

TEST(SequencePlayer, DeathOrStopMidClipStopsThePlayingClips) {
  testing::VirtualWorld w;
  Recorder rec;
  auto seq = std::make_shared<Sequence>();
  // Clip b would start at 1.5. The run is cut off at 0.5, so b must leave no event at all, neither
  // a start nor a stop.
  seq->clips = {{0, 2, std::make_shared<RecordingAsset>(rec, "a")}, {1.5, 1, std::make_shared<RecordingAsset>(rec, "b")}};
  auto o = w.createObject();
  auto& player = o->addComponent<SequencePlayer>();
  player.sequence = seq;
  player.play();
  player.play();  // starts over: the playing clip stops first
  EXPECT_EQ(rec.events, (std::vector<std::string>{"start a", "stop a", "start a"}));
  w.step(0.5f);
  engine::destroy(o);
  // One more frame runs before the log is read. Clip a still had 1.5 seconds to go, so its last
  // stop comes from the death of the object and not from time running out.
  w.step();
  EXPECT_EQ(rec.events, (std::vector<std::string>{"start a", "stop a", "start a", "stop a"}));
}

}  // namespace
}  // namespace harbor::timeline
