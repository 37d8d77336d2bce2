/*
 * Makes clones of a template child one at a time, on a timer that is armed anew after each clone.
 * start() checks the template and arms the first call; the call runs makeClone(), which places the
 * clone, counts it in timeNow and arms the next one, so the chain ends at the first pass that does
 * not re-arm. RandomInstance draws a place at that moment, while RoRandomInstance works out and
 * shuffles its positions in start() and then uses them up by index.
 */
#include "scene/random_instance.h"

#include <cmath>
#include <memory>
#include <utility>

#include "core/debuger.h"
#include "platform/engine/clone.h"
#include "platform/engine/random.h"
#include "platform/engine/scene_query.h"
#include "platform/engine/timed_calls.h"
#include "scene/waypoint_path.h"

namespace harbor {

using engine::Vec3;

void RandomCloner::Templet(const engine::Ref<engine::SceneObject>& value) {
  // A refused value leaves the earlier template in place, since the return comes before the
  // assignment.
  if (!value || !value->transform().isChildOf(&transform())) {
    Debuger::Err(kNotAChild);
    return;
  }
  templet = value;
}

void RandomCloner::validateTemplet() {
  if (!templet) return;
  // The field is emptied first because Templet() keeps the old value when it refuses one;
  // otherwise a template outside this object would survive the check. The check matters because
  // resolveObjectPaths() stores what it finds without one.
  engine::Ref<engine::SceneObject> candidate = std::exchange(templet, {});
  Templet(candidate);
}

void RandomCloner::resolveObjectPaths(engine::SceneObject& root) {
  if (m_templetPath.empty()) return;
  templet = engine::findChildByPath(root, m_templetPath);
}

void RandomCloner::scheduleClone() {
  // Captured as a Ref instead of a bare this, so the delayed call can tell that the component is
  // gone.
  engine::Ref<RandomCloner> self(this);
  engine::callLater(*this, kCloneCall, RandomTime, [self] {
    if (self) self->makeClone();
  });
}

engine::Ref<engine::SceneObject> RandomCloner::cloneTemplet() {
  if (!templet) return {};
  // With the same parent, local positions of the clone and the template are measured in the same
  // space.
  return engine::cloneObject(*templet, templet->transform().parent());
}

void RandomCloner::onDestroy() { engine::cancelCall(*this, kCloneCall); }

// --- RandomInstance ---------------------------------------------------------------------------

void RandomInstance::start() {
  validateTemplet();
  // The first clone comes after RandomTime, not at once. With both steps at 0 nothing is cloned at
  // all.
  if (templet && RandomTime > 0 && (PosQuater > 0 || RotQuater > 0)) scheduleClone();
}

Vec3 RandomInstance::draw(const Vec3& from, const Vec3& to, float step, const Vec3& last) {
  engine::Random& random = engine::Random::shared();
  auto axis = [&](float a, float b, float previous) {
    float span = a - b;
    // Only when more than one stepped value can come is a repeat drawn again; otherwise the
    // loop could never end.
    bool canDiffer = std::fabs(span) > 2 * step;
    float v;
    do {
      // For r between 0 and 1, a span of 10 and a step of 2, the quotient runs from -2.5 to 2.5
      // and gives -4, -2, 0, 2 or 4. Truncation goes towards zero, so 0 takes the widest share.
      // The step must be above 0, which makeClone() checks before calling.
      v = step * std::trunc((random.value() - 0.5f) * span / step);
    } while (v == previous && canDiffer);
    return v;
  };
  float x = axis(from.x, to.x, last.x);
  float y = axis(from.y, to.y, last.y);
  float z = axis(from.z, to.z, last.z);
  return {x, y, z};
}

void RandomInstance::makeClone() {
  engine::Ref<engine::SceneObject> clone = cloneTemplet();
  if (!clone) return;  // the template is gone: nothing more to make
  if (PosQuater > 0) {
    lastPos = draw(RandomPos1, RandomPos2, PosQuater, lastPos);
    clone->transform().setLocalPosition(lastPos);
  }
  if (RotQuater > 0) {
    lastRot = draw(RandomRot1, RandomRot2, RotQuater, lastRot);
    clone->transform().setLocalEulerAngles(lastRot);
  }
  // Counted before the test: with Num 3 the passes reach 1 and 2 and re-arm, then 3 and stop.
  ++timeNow;
  // Kept: a Num below 1 clones until the component is destroyed.
  if (timeNow < Num || Num < 1) scheduleClone();
}

// --- RoRandomInstance -------------------------------------------------------------------------

void RoRandomInstance::start() {
  validateTemplet();
  if (!templet) return;
  engine::Random& random = engine::Random::shared();
  posList.clear();
  // The end of the range is left out: Num 4 over 0 to 360 gives 0, 90, 180 and 270. A Num of 0 or
  // less skips the loop, and with it the division, and leaves posList empty.
  for (int i = 0; i < Num; ++i) {
    // Kept: the angle is in the editor's degrees but taken as radians.
    float angle = (angleRange.y - angleRange.x) / static_cast<float>(Num) * static_cast<float>(i) + angleRange.x;
    // Both are drawn whichever branch follows, so each point costs two draws. Separate factors on
    // x and z spread the points inside the ellipse, not just along its rim.
    float r1 = random.value();
    float r2 = random.value();
    if (a > b)
      posList.push_back({std::cos(angle) * a * r1, 0, std::sin(angle) * b * r2});
    else
      posList.push_back({std::sin(angle) * a * r2, 0, std::cos(angle) * b * r1});
  }
  // Kept: k comes from [0, i - 1], so the shuffle is always one cycle.
  for (size_t i = 1; i < posList.size(); ++i) {
    // With two or more points none keeps its index; a list of two is always swapped.
    auto k = static_cast<size_t>(random.range(0, static_cast<int>(i)));
    std::swap(posList[i], posList[k]);
  }
  if (RandomTime > 0) scheduleClone();
}

void RoRandomInstance::makeClone() {
  // posList has the length Num had in start(). If Num is raised later, this ends the chain before
  // the index passes the list.
  if (timeNow < 0 || static_cast<size_t>(timeNow) >= posList.size()) return;
  engine::Ref<engine::SceneObject> clone = cloneTemplet();
  if (!clone) return;
  engine::Transform& t = clone->transform();
  // Added to the template's local position, while the rotation is replaced.
  t.setLocalPosition(t.localPosition() + posList[static_cast<size_t>(timeNow)]);
  t.setLocalRotation(engine::Rotation::euler(0, engine::Random::shared().range(rotRange.x, rotRange.y), 0));
  ++timeNow;
  if (timeNow < Num) scheduleClone();
}

// --- template types ---------------------------------------------------------------------------

namespace {

// Takes the first two elements and ignores further ones. The callers pass the member's own default
// as fallback, so a missing range stays 0 to 360.
engine::Vec2 vec2Field(const engine::JsonNode& node, engine::Vec2 fallback) {
  if (!node.isArray() || node.size() < 2) return fallback;
  return {node.at(0).asFloat(), node.at(1).asFloat()};
}

}  // namespace

void RandomInstance::RegisterComponentType() {
  engine::ComponentTypes::add("RandomInstance", [](const engine::JsonNode& f) {
    auto c = std::make_unique<RandomInstance>();
    // Only the path is stored here; resolveObjectPaths() turns it into the object, and start()
    // checks it.
    c->m_templetPath = f.get("templet").asString();
    c->RandomTime = f.get("RandomTime").asFloat();
    c->Num = f.get("Num").asInt();
    c->RandomRot1 = vec3Field(f.get("RandomRot1"));
    c->RandomRot2 = vec3Field(f.get("RandomRot2"));
    c->RotQuater = f.get("RotQuater").asFloat();
    c->RandomPos1 = vec3Field(f.get("RandomPos1"));
    c->RandomPos2 = vec3Field(f.get("RandomPos2"));
    c->PosQuater = f.get("PosQuater").asFloat();
    return c;
  });
}

void RoRandomInstance::RegisterComponentType() {
  engine::ComponentTypes::add("RoRandomInstance", [](const engine::JsonNode& f) {
    auto c = std::make_unique<RoRandomInstance>();
    c->m_templetPath = f.get("templet").asString();
    c->RandomTime = f.get("RandomTime").asFloat();
    c->Num = f.get("Num").asInt();
    c->a = f.get("a").asFloat();
    c->b = f.get("b").asFloat();
    c->angleRange = vec2Field(f.get("angleRange"), c->angleRange);
    c->rotRange = vec2Field(f.get("rotRange"), c->rotRange);
    return c;
  });
}

}  // namespace harbor
