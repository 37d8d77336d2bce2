#pragma once
// A sound player on a scene object: plays one audio asset, once or looping. Nothing is heard on
// this machine; the player keeps what it was asked to do, which is what callers rely on. A sound
// that does not loop ends after one play (there is no length to wait for). Main thread only.

#include <memory>

#include "platform/engine/bundle_asset.h"
#include "platform/engine/component.h"

namespace harbor::engine {

class SoundPlayer final : public Component {
 public:
  std::shared_ptr<Asset> clip;
  bool loop = false;

  void play();
  void stop();
  // Playing: a looping clip until stopped; a one-shot clip until the next frame's update.
  bool isPlaying() const { return m_playing; }
  int playCount() const { return m_playCount; }

 protected:
  void update() override;
  void onDisable() override { m_playing = false; }

 private:
  bool m_playing = false;
  bool m_oneShotHeard = false;
  int m_playCount = 0;
};

}  // namespace harbor::engine
