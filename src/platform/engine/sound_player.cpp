#include "platform/engine/sound_player.h"

namespace harbor::engine {

void SoundPlayer::play() {
  if (!clip) return;
  m_playing = true;
  m_oneShotHeard = false;
  ++m_playCount;
}

void SoundPlayer::stop() { m_playing = false; }

void SoundPlayer::update() {
  if (!m_playing || loop) return;
  // One frame of sound for a one-shot clip, then it has ended.
  if (m_oneShotHeard) m_playing = false;
  m_oneShotHeard = true;
}

}  // namespace harbor::engine
