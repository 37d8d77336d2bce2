/*
 * Turns each request to move a value into a closure that writes the value for a progress p, and
 * steps those closures once a frame. The makers capture the start value and pass the closure to
 * start(), which puts a shared Tween on the list of the world's TweenDriver. The driver's update
 * calls Tween::step, which eases the elapsed share of the duration, applies it and reports whether
 * the tween stays on the list.
 */
#include "platform/tween/tween.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "platform/engine/console_log.h"
#include "platform/engine/random.h"
#include "platform/engine/ref.h"
#include "platform/engine/scene_object.h"
#include "platform/engine/world.h"

namespace harbor::tween {

using engine::Vec3;

// The in-out curves join two mirrored halves at t = 0.5: InOutQuad gives 0.125 at t = 0.25 and
// 0.875 at 0.75. Every curve gives 0 at 0 and 1 at 1, so a finished tween lands on its end value.
float evaluate(Ease ease, float t) {
  t = std::clamp(t, 0.0f, 1.0f);
  switch (ease) {
    case Ease::Linear: return t;
    case Ease::InQuad: return t * t;
    case Ease::OutQuad: return t * (2 - t);
    case Ease::InOutQuad: return t < 0.5f ? 2 * t * t : 1 - 2 * (1 - t) * (1 - t);
    case Ease::InCubic: return t * t * t;
    case Ease::OutCubic: return 1 - (1 - t) * (1 - t) * (1 - t);
    case Ease::InQuart: return t * t * t * t;
    case Ease::OutQuart: return 1 - std::pow(1 - t, 4.0f);
    case Ease::InOutQuart: return t < 0.5f ? 8 * std::pow(t, 4.0f) : 1 - 8 * std::pow(1 - t, 4.0f);
  }
  return t;
}

class TweenDriver final : public engine::Component {
 public:
  std::vector<TweenRef> tweens;

  static TweenDriver* get() {
    engine::World* world = engine::World::current();
    if (!world) return nullptr;
    for (engine::SceneObject* root : world->roots())
      if (auto* d = root->getComponent<TweenDriver>()) return d;
    auto holder = world->createObject("Tweens");
    holder->dontDestroyOnLoad();
    return &holder->addComponent<TweenDriver>();
  }

 protected:
  void update() override {
    float dt = sceneObject().world().deltaTime();
    // Tweens made by a completion wait for the next step.
    std::vector<TweenRef> now = std::move(tweens);
    tweens.clear();
    std::vector<TweenRef> keep;
    for (auto& t : now)
      if (t->step(dt)) keep.push_back(t);
    keep.insert(keep.end(), tweens.begin(), tweens.end());
    tweens = std::move(keep);
  }
};

void Tween::kill(bool complete) {
  if (!m_active) return;
  // Progress 1 is applied directly, without the ease. If the target is gone the apply gives false,
  // and the tween just ends with no callbacks.
  if (complete && m_apply(1)) {
    this->complete();
    return;
  }
  m_active = false;
}

void Tween::complete() {
  m_active = false;
  m_complete = true;
  // The callbacks are moved out and the tween is already inactive, so one that calls kill()
  // changes nothing and one that adds a callback doesn't disturb this loop. Each has its own try:
  // one that throws is logged and the rest still run.
  auto callbacks = std::move(m_onComplete);
  for (auto& cb : callbacks) {
    try {
      if (cb) cb();
    } catch (const std::exception& e) {
      engine::ConsoleLog::error(std::string("Failed to run a tween completion: ") + e.what() + ".");
    }
  }
}

bool Tween::step(float dt) {
  if (!m_active) return false;
  m_elapsed += dt;
  // With a duration of 0.5 and steps of 0.2, t goes 0.4, 0.8, 1 and the third step completes. A
  // duration of 0 or less avoids the division and completes on the first step.
  float t = m_duration > 0 ? std::min(1.0f, m_elapsed / m_duration) : 1.0f;
  if (!m_apply(evaluate(m_ease, t))) {
    m_active = false;  // target gone: silently
    return false;
  }
  if (t >= 1) {
    complete();
    return false;
  }
  return true;
}

namespace {

TweenRef start(float duration, Tween::Apply apply) {
  auto tween = std::make_shared<Tween>(duration, std::move(apply));
  if (TweenDriver* d = TweenDriver::get()) d->tweens.push_back(tween);
  return tween;
}

}  // namespace

size_t activeTweens() {
  engine::World* world = engine::World::current();
  if (!world) return 0;
  // Looks for the driver without making one. Killed tweens stay on the list until the next step,
  // so only the active ones are counted.
  for (engine::SceneObject* root : world->roots())
    if (auto* d = root->getComponent<TweenDriver>())
      return static_cast<size_t>(std::count_if(d->tweens.begin(), d->tweens.end(), [](auto& t) { return t->isActive(); }));
  return 0;
}

TweenRef floatTo(const std::function<float()>& getter, std::function<void(float)> setter, float end, float duration) {
  float from = getter();
  // There is no target to watch here, so the closure keeps returning true: whatever the setter
  // refers to must outlive the tween, or the tween must be killed first.
  return start(duration, [from, end, setter = std::move(setter)](float p) {
    setter(from + (end - from) * p);
    return true;
  });
}

TweenRef moveTo(engine::Transform& target, const Vec3& end, float duration) {
  engine::Ref<engine::Transform> ref(target);
  Vec3 from = target.position();
  return start(duration, [ref, from, end](float p) {
    if (!ref) return false;
    ref->setPosition(Vec3::lerp(from, end, p));
    return true;
  });
}

TweenRef localMoveTo(engine::Transform& target, const Vec3& end, float duration) {
  engine::Ref<engine::Transform> ref(target);
  Vec3 from = target.localPosition();
  return start(duration, [ref, from, end](float p) {
    if (!ref) return false;
    ref->setLocalPosition(Vec3::lerp(from, end, p));
    return true;
  });
}

TweenRef localRotateTo(engine::Transform& target, const Vec3& endEuler, float duration) {
  engine::Ref<engine::Transform> ref(target);
  engine::Rotation from = target.localRotation(), to = engine::Rotation::euler(endEuler);
  return start(duration, [ref, from, to](float p) {
    if (!ref) return false;
    ref->setLocalRotation(engine::Rotation::slerp(from, to, p));
    return true;
  });
}

TweenRef shakePosition(engine::Transform& target, float duration, const Vec3& strength, int vibrato, float randomness,
                       bool fadeOut) {
  engine::Ref<engine::Transform> ref(target);
  Vec3 home = target.localPosition();
  // Key offsets, the last one zero so that the shake ends where it began.
  int moves = std::max(1, static_cast<int>(std::lround(std::max(0.0f, duration) * static_cast<float>(std::max(1, vibrato)))));
  engine::Random& random = engine::Random::shared();
  std::vector<Vec3> keys{Vec3::zero()};
  float heading = random.range(0.0f, 360.0f);
  // With duration 0.5 and vibrato 10 there are 5 moves and 6 keys: zero, four offsets scaled by
  // 0.8, 0.6, 0.4 and 0.2 when fading, and zero. A single move has no offsets, so nothing shakes.
  for (int i = 1; i < moves; ++i) {
    heading += 180.0f + random.range(-randomness, randomness);
    float rad = heading * std::numbers::pi_v<float> / 180.0f;
    float scale = fadeOut ? 1.0f - static_cast<float>(i) / static_cast<float>(moves) : 1.0f;
    Vec3 dir{std::cos(rad), std::sin(rad), random.range(-1.0f, 1.0f)};
    keys.push_back(Vec3::scale(dir, strength) * scale);
  }
  keys.push_back(Vec3::zero());
  return start(duration, [ref, home, keys = std::move(keys)](float p) {
    if (!ref) return false;
    float at = p * static_cast<float>(keys.size() - 1);
    auto i = std::min(static_cast<size_t>(at), keys.size() - 2);
    ref->setLocalPosition(home + Vec3::lerp(keys[i], keys[i + 1], at - static_cast<float>(i)));
    return true;
  });
}

TweenRef pathTo(engine::Transform& target, std::vector<Vec3> waypoints, float duration, int /*resolution*/) {
  engine::Ref<engine::Transform> ref(target);
  std::vector<Vec3> points{target.position()};
  points.insert(points.end(), waypoints.begin(), waypoints.end());
  std::vector<float> lengths{0};
  // Running lengths from the start: segments of 3 and 4 give 0, 3, 7. At p = 0.5, d is 3.5, so the
  // second segment is chosen and f is 0.5 / 4 = 0.125.
  for (size_t i = 1; i < points.size(); ++i) lengths.push_back(lengths.back() + Vec3::distance(points[i - 1], points[i]));
  return start(duration, [ref, points = std::move(points), lengths = std::move(lengths)](float p) {
    if (!ref) return false;
    float total = lengths.back();
    if (!(total > 0)) {
      ref->setPosition(points.back());
      return true;
    }
    float d = std::clamp(p, 0.0f, 1.0f) * total;
    size_t i = 1;
    while (i + 1 < points.size() && lengths[i] < d) ++i;
    float piece = lengths[i] - lengths[i - 1];
    // A repeated waypoint makes a piece of zero length; it counts as passed, which avoids dividing
    // by zero.
    float f = piece > 0 ? (d - lengths[i - 1]) / piece : 1.0f;
    ref->setPosition(Vec3::lerp(points[i - 1], points[i], f));
    return true;
  });
}

}  // namespace harbor::tween
