#pragma once
// The tween stand-in: values moved over time by an ease, stepped once a frame on scaled game
// time by a hidden root object of the world ("Tweens", kept across scene loads). A tween starts
// from the value its target has when it is made. Main thread only.
//
// A tween ends in one of three ways: it completes (end value set, completion callbacks run), it
// is killed (stays where it is; callbacks run only for kill(true)), or its target is gone (ends
// silently). A duration of 0 or less sets the end value at once and completes at the next step.

#include <functional>
#include <memory>
#include <vector>

#include "platform/engine/transform.h"
#include "platform/engine/vec.h"

namespace harbor::tween {

enum class Ease { Linear, InQuad, OutQuad, InOutQuad, InCubic, OutCubic, InQuart, OutQuart, InOutQuart };

// Eased progress for linear progress t in [0, 1].
float evaluate(Ease ease, float t);

class Tween {
 public:
  // Applies the value at eased progress p; false when the target is gone.
  using Apply = std::function<bool(float p)>;
  Tween(float duration, Apply apply) : m_duration(duration), m_apply(std::move(apply)) {
    if (m_duration <= 0) m_apply(1);  // the end value at once; completion at the next step
  }

  Tween& setEase(Ease ease) {
    m_ease = ease;
    return *this;
  }
  Tween& onComplete(std::function<void()> callback) {
    m_onComplete.push_back(std::move(callback));
    return *this;
  }
  // Ends the tween where it is; with complete, it first jumps to the end and completes.
  void kill(bool complete = false);
  bool isActive() const { return m_active; }
  bool isComplete() const { return m_complete; }
  float duration() const { return m_duration; }
  float elapsed() const { return m_elapsed; }
  Ease ease() const { return m_ease; }

 private:
  friend class TweenDriver;
  // One step of dt seconds; false once the tween has ended.
  bool step(float dt);
  void complete();

  float m_duration;
  float m_elapsed = 0;
  Ease m_ease = Ease::Linear;
  Apply m_apply;
  std::vector<std::function<void()>> m_onComplete;
  bool m_active = true;
  bool m_complete = false;
};

using TweenRef = std::shared_ptr<Tween>;

// Any float, through a getter (read once, now) and a setter.
TweenRef floatTo(const std::function<float()>& getter, std::function<void(float)> setter, float end, float duration);
// World position to `end`.
TweenRef moveTo(engine::Transform& target, const engine::Vec3& end, float duration);
// Local position to `end`.
TweenRef localMoveTo(engine::Transform& target, const engine::Vec3& end, float duration);
// Local rotation to Euler degrees `end` (the shortest turn).
TweenRef localRotateTo(engine::Transform& target, const engine::Vec3& endEuler, float duration);
// Shakes the local position about where it is now: `vibrato` moves a second, each at most
// `strength` on each axis, a new direction up to `randomness` degrees off the reverse of the last,
// shrinking to nothing when fadeOut. Ends exactly where it started.
TweenRef shakePosition(engine::Transform& target, float duration, const engine::Vec3& strength, int vibrato = 10,
                       float randomness = 90, bool fadeOut = true);
// Along straight segments from the world position now through each waypoint, at constant speed
// over the whole length. `resolution` (samples a segment) matters only for curved paths, which
// this stand-in does not draw; a path of zero length ends at its last point.
TweenRef pathTo(engine::Transform& target, std::vector<engine::Vec3> waypoints, float duration, int resolution = 10);

// Tweens still running (for tests and diagnostics).
size_t activeTweens();

}  // namespace harbor::tween
