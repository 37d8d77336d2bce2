/*
 * Plays one cached sound on the component's object. start requests the sound, then calls play
 * directly or schedules it; play loads the clip and reuses or adds a SoundPlayer. m_delayedPlay
 * and loaded record what onDestroy has to cancel or give back.
 */
#include "scene/play_sound.h"

#include <memory>

#include "core/coroutine_manager.h"
#include "core/debuger.h"
#include "platform/engine/instantiate.h"
#include "platform/engine/scene_object.h"
#include "resources/res_manager.h"

namespace harbor {

void PlaySound::start() {
  if (snd.empty()) return;
  ResManager::Singleton().Request(snd, nullptr, ResPriority::Async);
  if (delay <= 0) {
    play();
    return;
  }
  engine::Ref<PlaySound> self(this);
  if (CoroutineManager::Singleton) {
    m_delayedPlay = CoroutineManager::Singleton->delayedCall(delay, [self] {
      if (!self) return;
      // Cleared first, as the task is already running and onDestroy should not try to stop it
      // later.
      self->m_delayedPlay = 0;
      self->play();
    });
  } else {
    Debuger::Err("Failed to delay the sound '" + snd + "': there is no CoroutineManager.");
  }
}

void PlaySound::play() {
  // Set before the load is checked, so onDestroy pairs the load with a ReturnObj even when no clip
  // came back.
  loaded = true;
  auto clip = ResManager::Singleton().LoadObjSync(snd, "", engine::AssetType::Audio).asset;
  if (!clip) return;
  engine::SoundPlayer* player = sceneObject().getComponent<engine::SoundPlayer>();
  if (!player) player = &sceneObject().addComponent<engine::SoundPlayer>();
  source = player;
  player->clip = std::move(clip);
  player->loop = loop;
  player->play();
}

void PlaySound::onDestroy() {
  // A play after this is gone would take a reference that nothing gives back.
  if (m_delayedPlay != 0 && CoroutineManager::Singleton) CoroutineManager::Singleton->stopCoroutine(m_delayedPlay);
  m_delayedPlay = 0;
  // Playback stops before the clip's reference is given back.
  if (source) source->stop();
  if (loaded) ResManager::Singleton().ReturnObj(snd);
  loaded = false;
}

void PlaySound::RegisterComponentType() {
  engine::ComponentTypes::add("PlaySound", [](const engine::JsonNode& f) {
    auto c = std::make_unique<PlaySound>();
    c->snd = f.get("snd").asString();
    c->loop = f.get("loop").asBool();
    c->delay = f.get("delay").asFloat();
    return c;
  });
}

}  // namespace harbor
