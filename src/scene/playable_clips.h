#pragma once
// The game's timeline clips: add a loaded object under a node, play an animation on a node, play
// a sound, and move a node along a path. Each asset holds the editor's values and creates its
// behaviour when the graph is built; behaviours act only while the application is playing.
// Main thread only. The names (`AddGoPlayableBeheviour` as spelt) are the scripts' API.
//
// Every load that set `loaded` is given back exactly once: by the clip's stop, or by a start that
// comes while the clip is still loaded (which does the stop's work first).

#include <memory>
#include <string>
#include <vector>

#include "platform/engine/ref.h"
#include "platform/engine/scene_object.h"
#include "platform/engine/transform.h"
#include "platform/engine/vec.h"
#include "platform/timeline/sequence.h"
#include "platform/tween/tween.h"

namespace harbor {

// Texts the logs and scripts rely on word for word.
inline constexpr const char* kNodeNotFound = "找不到父节点对象>";
inline constexpr const char* kPlayableSoundObject = "playable_snd";
inline constexpr const char* kSoundSettingPref = "game_sound_eff_setting";

// A behaviour that acts on a node: the resolved transform, else the object at `path`.
struct NodeClip {
  std::string path;
  engine::Ref<engine::Transform> parentNode;
  // The node, or nullptr after logging kNodeNotFound + path.
  engine::Transform* findNode() const;
};

// Resolves the asset's node against the graph: on success the asset's path becomes the node's
// full hierarchy path ("root/child/node"). Gives the node (or empty).
engine::Ref<engine::Transform> resolveNode(const timeline::ExposedReference<engine::Transform>& ref,
                                           const timeline::SequencePlayer& player, std::string& path);

class AddGoPlayableBeheviour final : public timeline::ClipBehaviour, public NodeClip {
 public:
  std::string goResName;
  engine::Ref<engine::SceneObject> obj;
  bool loaded = false;
  void onClipStart() override;
  void onClipStop() override;
};

class AddGoPlayableAsset final : public timeline::ClipAsset {
 public:
  std::string path;
  std::string goResName;
  timeline::ExposedReference<engine::Transform> parentNode;
  std::unique_ptr<timeline::ClipBehaviour> createBehaviour(timeline::SequencePlayer& player,
                                                           engine::SceneObject& owner) override;
};

class PlayAniPlayableBehaviour final : public timeline::ClipBehaviour, public NodeClip {
 public:
  std::string aniName;
  float fadeTime = 0.15f;
  void onClipStart() override;
};

class PlayAniPlayableAsset final : public timeline::ClipAsset {
 public:
  std::string path;
  std::string aniName;
  float fadeTime = 0.15f;
  timeline::ExposedReference<engine::Transform> parentNode;
  std::unique_ptr<timeline::ClipBehaviour> createBehaviour(timeline::SequencePlayer& player,
                                                           engine::SceneObject& owner) override;
};

class PlayAudioPlayableBehaviour final : public timeline::ClipBehaviour {
 public:
  bool loop = false;
  std::string audioResName;
  bool loaded = false;
  engine::Ref<engine::SceneObject> sndObj;
  void onClipStart() override;
  // Destroys this clip's own sound object (never another "playable_snd").
  void onClipStop() override;
};

class PlayAudioPlayableAsset final : public timeline::ClipAsset {
 public:
  bool loop = false;
  std::string audioResName;
  std::unique_ptr<timeline::ClipBehaviour> createBehaviour(timeline::SequencePlayer& player,
                                                           engine::SceneObject& owner) override;
};

class TweenMovePlayableBehaviour final : public timeline::ClipBehaviour, public NodeClip {
 public:
  std::string moveAniName;
  std::string moveEndAni;
  std::vector<engine::Vec3> movePath;  // world positions
  float moveTime = 1;
  tween::Ease moveEase = tween::Ease::Linear;
  tween::TweenRef tweener;
  void onClipStart() override;
  // Kills the running tween (its end animation does not play).
  void onClipStop() override;
};

class TweenMovePlayableAsset final : public timeline::ClipAsset {
 public:
  std::string path;
  std::string moveAniName;
  std::string moveEndAni;
  std::vector<engine::Vec3> movePath;
  float moveTime = 1;
  tween::Ease moveEase = tween::Ease::Linear;
  timeline::ExposedReference<engine::Transform> parentNode;
  std::unique_ptr<timeline::ClipBehaviour> createBehaviour(timeline::SequencePlayer& player,
                                                           engine::SceneObject& owner) override;
};

}  // namespace harbor
