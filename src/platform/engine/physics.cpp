/*
 * Keeps the list of collider pairs that callers have reported as touching or overlapping, and
 * tells the components on both sides when a pair begins, lasts or ends. Begin and end calls report
 * at once, through begin, end and report. The lasting reports come from step, which advance runs
 * as often as the accumulated game time allows. Hooks can call back into this class while a report
 * is under way, so the order of list changes and reports matters.
 */
#include "platform/engine/physics.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>

#include "platform/engine/console_log.h"
#include "platform/engine/scene_object.h"
#include "platform/engine/traced_error.h"
#include "platform/engine/world.h"

namespace harbor::engine {

namespace {

bool usable(const Ref<Collider>& c) { return c && !c->destroying() && c->sceneObject().activeInHierarchy(); }

// Runs hook on every active and enabled component of `object`; a throwing one is logged.
template <class F>
void tellObject(SceneObject& object, const char* hookName, F&& hook) {
  // Gathered first, because a hook may change the object's component list while it is being
  // walked; each ref is checked again just before its call. The transform is left out.
  std::vector<Ref<Component>> listeners;
  for (const auto& c : object.components())
    if (c.get() != &object.transform()) listeners.emplace_back(c.get());
  for (const Ref<Component>& c : listeners) {
    if (!c || c->destroying() || !c->isActiveAndEnabled()) continue;
    try {
      hook(*c);
    } catch (...) {
      ConsoleLog::error(std::string("Failed to run ") + hookName + " of '" + object.name() + "': " +
                        describeCurrentException());
    }
  }
}

}  // namespace

void Physics::setFixedDeltaTime(float seconds) {
  // Written as a negation so that NaN, which fails every comparison, is refused too. A step of
  // zero would keep the loop in advance running for ever, as m_pending would never shrink.
  if (!(seconds > 0) || !std::isfinite(seconds)) {
    ConsoleLog::error("Failed to set the fixed step: " + std::to_string(seconds) + " is not a positive time.");
    return;
  }
  m_fixedDeltaTime = seconds;
}

void Physics::setMaximumDeltaTime(float seconds) {
  if (!(seconds > 0) || !std::isfinite(seconds)) {
    ConsoleLog::error("Failed to set the longest stepped time: " + std::to_string(seconds) + " is not a positive time.");
    return;
  }
  m_maximumDeltaTime = seconds;
}

Physics::Pair* Physics::findPair(const Collider& a, const Collider& b, bool overlap) {
  for (Pair& p : m_pairs) {
    if (p.overlap != overlap) continue;
    const Collider* pa = p.a.get();
    const Collider* pb = p.b.get();
    // An overlap matches only with the trigger first, a contact in either order: endContact(b, a)
    // ends a contact begun as (a, b), but endOverlap(b, a) leaves the overlap (a, b) in place.
    if (overlap ? (pa == &a && pb == &b) : ((pa == &a && pb == &b) || (pa == &b && pb == &a))) return &p;
  }
  return nullptr;
}

void Physics::report(const Pair& pair, Phase phase) {
  Collider* a = pair.a.get();
  Collider* b = pair.b.get();
  if (!a || !b) return;
  // Both name tables are indexed by Phase and must keep the order of its values.
  static constexpr const char* kContact[] = {"contactBegan", "contactStays", "contactEnded"};
  static constexpr const char* kOverlap[] = {"overlapBegan", "overlapStays", "overlapEnded"};
  const int i = static_cast<int>(phase);
  // Each side hears of the other; refs, as a hook may destroy either side.
  const Ref<Collider> sides[2][2] = {{pair.a, pair.b}, {pair.b, pair.a}};
  for (const auto& side : sides) {
    Collider* self = side[0].get();
    Collider* other = side[1].get();
    if (!self || !other) continue;
    if (pair.overlap) {
      tellObject(self->sceneObject(), kOverlap[i], [&](Component& c) {
        // Fetched again for each component, since the hook before it may have destroyed the other
        // side. Contact hooks have no such check and run regardless.
        Collider* o = side[1].get();
        if (!o) return;
        if (phase == Phase::Began) c.overlapBegan(*o);
        else if (phase == Phase::Stays) c.overlapStays(*o);
        else c.overlapEnded(*o);
      });
    } else {
      // The velocity of the other side relative to this one: negated for the second side.
      const Contact contact{side[1], pair.point, self == a ? pair.relativeVelocity : -pair.relativeVelocity};
      tellObject(self->sceneObject(), kContact[i], [&](Component& c) {
        if (phase == Phase::Began) c.contactBegan(contact);
        else if (phase == Phase::Stays) c.contactStays(contact);
        else c.contactEnded(contact);
      });
    }
  }
}

void Physics::begin(Pair pair) {
  Collider* a = pair.a.get();
  Collider* b = pair.b.get();
  if (!a || !b || a == b || findPair(*a, *b, pair.overlap)) return;
  // Stored before the report, so a hook that begins the same pair again finds it and stops there.
  m_pairs.push_back(std::move(pair));
  report(m_pairs.back(), Phase::Began);
}

void Physics::end(Collider& a, Collider& b, bool overlap) {
  Pair* found = findPair(a, b, overlap);
  if (!found) return;
  // Copied because the erase invalidates the pointer. With the pair gone before the report, a hook
  // may begin it anew.
  Pair ended = *found;
  m_pairs.erase(m_pairs.begin() + (found - m_pairs.data()));
  report(ended, Phase::Ended);
}

void Physics::beginContact(Collider& a, Collider& b, Vec3 point, Vec3 relativeVelocity) {
  begin({Ref<Collider>(&a), Ref<Collider>(&b), false, point, relativeVelocity});
}

void Physics::endContact(Collider& a, Collider& b) { end(a, b, false); }

void Physics::beginOverlap(Collider& trigger, Collider& other) {
  begin({Ref<Collider>(&trigger), Ref<Collider>(&other), true, {}, {}});
}

void Physics::endOverlap(Collider& trigger, Collider& other) { end(trigger, other, true); }

void Physics::advance(float deltaTime) {
  if (!(deltaTime > 0)) return;  // a paused frame (or a time that is no number) steps nothing
  // With the defaults, a 0.5 s frame adds only 1/3 s: 16 steps of 0.02 s run and about 0.013 s
  // waits for the next frame.
  m_pending += std::min(deltaTime, m_maximumDeltaTime);
  // A step counts as due within a hair of its length, so frames of exactly the step's length
  // do not drift into skipping one.
  const double due = m_fixedDeltaTime * (1 - 1e-6);
  while (m_pending >= due) {
    // A step may run a hair early, which would leave the remainder slightly below zero.
    m_pending = std::max(0.0, m_pending - m_fixedDeltaTime);
    step();
  }
}

void Physics::step() {
  // These hooks run before the pairs are copied, so a pair begun in physicsStep is also reported
  // as lasting in the same step.
  m_world.forEachComponent([](Component& c) {
    if (c.m_started && c.isActiveAndEnabled()) c.callHook(&Component::physicsStep, "physicsStep");
  });
  // A dropped pair does not come back when its collider is activated again; the caller has to
  // begin it anew.
  std::erase_if(m_pairs, [](const Pair& p) { return !usable(p.a) || !usable(p.b); });
  // A copy: a hook may begin or end pairs.
  const std::vector<Pair> lasting = m_pairs;
  for (const Pair& p : lasting) {
    if (!usable(p.a) || !usable(p.b)) continue;
    bool stillThere = false;
    // An earlier report's hook may have ended this pair, and it must not hear that it lasts after
    // hearing that it ended.
    for (const Pair& q : m_pairs) stillThere = stillThere || (q.a == p.a && q.b == p.b && q.overlap == p.overlap);
    if (stillThere) report(p, Phase::Stays);
  }
}

}  // namespace harbor::engine
