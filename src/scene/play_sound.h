#pragma once
// A scene component that plays a sound from the resource cache when it starts, at once or after
// a delay, and gives the reference back when it is destroyed. Unlike the timeline's sound clip
// it does not read the sound setting. Registered as the template component type "PlaySound"
// (fields "snd", "loop", "delay"). Main thread only. The names are the scripts' API.

#include <cstdint>
#include <string>

#include "platform/engine/component.h"
#include "platform/engine/ref.h"
#include "platform/engine/sound_player.h"

namespace harbor {

class PlaySound final : public engine::Component {
 public:
  std::string snd;
  bool loop = false;
  float delay = 0;  // seconds of scaled time
  bool loaded = false;
  engine::Ref<engine::SoundPlayer> source;

  static void RegisterComponentType();

 protected:
  void start() override;
  // Cancels a pending delayed play, stops the source and returns the sound when loaded.
  void onDestroy() override;

 private:
  void play();
  int64_t m_delayedPlay = 0;  // CoroutineManager task id, 0 when none is pending
};

}  // namespace harbor
