#pragma once
// The simple animation component: plays named animation clips on its object, at once or
// cross-faded over a time. Nothing moves on this machine; the player records the clip it plays
// and the fade it was given. Main thread only.

#include <string>
#include <vector>

#include "platform/engine/component.h"

namespace harbor::engine {

class ClipPlayer final : public Component {
 public:
  struct Played {
    std::string clip;
    float fadeTime;  // 0: at once
    bool operator==(const Played&) const = default;
  };

  void play(const std::string& clip) { m_history.push_back({clip, 0}); }
  void crossFade(const std::string& clip, float fadeTime) { m_history.push_back({clip, fadeTime}); }
  // The clip last asked for, or empty.
  std::string current() const { return m_history.empty() ? std::string() : m_history.back().clip; }
  const std::vector<Played>& history() const { return m_history; }

 private:
  std::vector<Played> m_history;
};

}  // namespace harbor::engine
