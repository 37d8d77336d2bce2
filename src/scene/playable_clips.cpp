/*
 * Implements the timeline clips that add an object, play an animation, play a sound or move a
 * node. createBehaviour copies an asset's values into a new behaviour and, for clips with a node,
 * resolves that node and its path. onClipStart then does the work and onClipStop undoes what must
 * not outlast the clip; the animation clip has no stop of its own. The two loading clips use their
 * loaded flag to pair each load with one return.
 */
#include "scene/playable_clips.h"

#include "core/debuger.h"
#include "platform/engine/application.h"
#include "platform/engine/clip_player.h"
#include "platform/engine/prefs.h"
#include "platform/engine/scene_query.h"
#include "platform/engine/sound_player.h"
#include "platform/engine/world.h"
#include "resources/res_manager.h"

namespace harbor {

engine::Ref<engine::Transform> resolveNode(const timeline::ExposedReference<engine::Transform>& ref,
                                           const timeline::SequencePlayer& player, std::string& path) {
  engine::Transform* node = ref.resolve(player.resolver);
  // When the reference does not resolve, path keeps the asset's own text, which the behaviours can
  // still use to search the world at clip start.
  if (node) path = engine::pathOf(node->sceneObject());
  return node;
}

engine::Transform* NodeClip::findNode() const {
  // The reference resolved at build time wins. The search by path covers a node that did not
  // resolve then or has gone since.
  if (parentNode) return parentNode.get();
  if (engine::World* world = engine::World::current())
    if (engine::SceneObject* found = engine::findByPath(*world, path)) return &found->transform();
  Debuger::Err(std::string(kNodeNotFound) + path);
  return nullptr;
}

// --- add a loaded object ----------------------------------------------------------------------

std::unique_ptr<timeline::ClipBehaviour> AddGoPlayableAsset::createBehaviour(timeline::SequencePlayer& player,
                                                                             engine::SceneObject&) {
  auto b = std::make_unique<AddGoPlayableBeheviour>();
  b->goResName = goResName;
  b->parentNode = resolveNode(parentNode, player, path);
  // Copied after resolveNode, which may just have rewritten path.
  b->path = path;
  return b;
}

void AddGoPlayableBeheviour::onClipStart() {
  if (!engine::Application::isPlaying()) return;
  if (loaded) onClipStop();
  // Set before the load, so the stop gives the reference back even when no object came.
  loaded = true;
  obj = ResManager::Singleton().LoadObjSync(goResName).go;
  if (!obj) return;
  // The same lookup as findNode but without its error: if no parent is found, the object simply
  // stays where the load put it.
  engine::Transform* parent = parentNode.get();
  if (!parent)
    if (engine::World* world = engine::World::current())
      if (engine::SceneObject* found = engine::findByPath(*world, path)) parent = &found->transform();
  if (parent) obj->transform().setParent(parent, false);
}

void AddGoPlayableBeheviour::onClipStop() {
  if (!engine::Application::isPlaying() || !loaded) return;
  loaded = false;
  // The instance goes before the reference it was loaded under. obj may already be empty here if
  // something else destroyed it, and the return is still due.
  if (obj) engine::destroyImmediate(obj);
  obj.reset();
  ResManager::Singleton().ReturnObj(goResName);
}

// --- play an animation ------------------------------------------------------------------------

std::unique_ptr<timeline::ClipBehaviour> PlayAniPlayableAsset::createBehaviour(timeline::SequencePlayer& player,
                                                                              engine::SceneObject&) {
  auto b = std::make_unique<PlayAniPlayableBehaviour>();
  b->aniName = aniName;
  b->fadeTime = fadeTime;
  b->parentNode = resolveNode(parentNode, player, path);
  b->path = path;
  return b;
}

void PlayAniPlayableBehaviour::onClipStart() {
  if (!engine::Application::isPlaying()) return;
  engine::Transform* node = findNode();
  if (!node || aniName.empty()) return;
  auto* anim = node->sceneObject().getComponentInChildren<engine::ClipPlayer>();
  if (!anim) return;
  // A fade time of zero or less switches to the animation at once.
  if (fadeTime > 0)
    anim->crossFade(aniName, fadeTime);
  else
    anim->play(aniName);
}

// --- play a sound -----------------------------------------------------------------------------

std::unique_ptr<timeline::ClipBehaviour> PlayAudioPlayableAsset::createBehaviour(timeline::SequencePlayer&,
                                                                                engine::SceneObject&) {
  auto b = std::make_unique<PlayAudioPlayableBehaviour>();
  b->loop = loop;
  b->audioResName = audioResName;
  return b;
}

void PlayAudioPlayableBehaviour::onClipStart() {
  if (!engine::Application::isPlaying()) return;
  // A missing setting reads as 1, so sound is on by default. Leaving before the load means a muted
  // clip takes no reference.
  if (engine::Prefs::getInt(kSoundSettingPref, 1) <= 0) return;
  if (loaded) onClipStop();
  loaded = true;
  auto clip = ResManager::Singleton().LoadObjSync(audioResName, "", engine::AssetType::Audio).asset;
  // From here on an early return leaves loaded set, so onClipStop still returns the sound although
  // sndObj is empty.
  if (!clip) return;
  engine::World* world = engine::World::current();
  if (!world) return;
  // Each start makes an object of its own, and keeping its reference lets the stop destroy exactly
  // that one rather than look it up by a shared name.
  sndObj = world->createObject(kPlayableSoundObject);
  auto& source = sndObj->addComponent<engine::SoundPlayer>();
  source.clip = std::move(clip);
  source.loop = loop;
  source.play();
}

void PlayAudioPlayableBehaviour::onClipStop() {
  if (!engine::Application::isPlaying() || !loaded) return;
  loaded = false;
  ResManager::Singleton().ReturnObj(audioResName);
  if (sndObj) engine::destroyImmediate(sndObj);
  sndObj.reset();
}

// --- move along a path ------------------------------------------------------------------------

std::unique_ptr<timeline::ClipBehaviour> TweenMovePlayableAsset::createBehaviour(timeline::SequencePlayer& player,
                                                                                engine::SceneObject&) {
  auto b = std::make_unique<TweenMovePlayableBehaviour>();
  b->moveAniName = moveAniName;
  b->moveEndAni = moveEndAni;
  b->movePath = movePath;
  b->moveTime = moveTime;
  b->moveEase = moveEase;
  b->parentNode = resolveNode(parentNode, player, path);
  b->path = path;
  return b;
}

void TweenMovePlayableBehaviour::onClipStart() {
  if (!engine::Application::isPlaying()) return;
  engine::Transform* node = findNode();
  if (!node || movePath.empty()) return;
  // Two tweens on one node would both write its position, so the earlier one is killed first.
  if (tweener) onClipStop();
  engine::Ref<engine::ClipPlayer> anim(node->sceneObject().getComponentInChildren<engine::ClipPlayer>());
  if (anim && !moveAniName.empty()) anim->play(moveAniName);
  // The completion callback captures this copy and a Ref to the player, not the behaviour, so it
  // does not depend on the behaviour still existing and skips a player that has gone.
  std::string endAni = moveEndAni;
  tweener = tween::pathTo(*node, movePath, moveTime, 10);
  tweener->setEase(moveEase).onComplete([anim, endAni] {
    if (anim && !endAni.empty()) anim->play(endAni);
  });
}

void TweenMovePlayableBehaviour::onClipStop() {
  if (!engine::Application::isPlaying()) return;
  // A moveTime longer than the clip is therefore cut short when the clip stops.
  if (tweener) tweener->kill();
  tweener.reset();
}

}  // namespace harbor
