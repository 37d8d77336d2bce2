/*
 * Drives visual effects from elapsed time, either summed from frame deltas, read from the engine
 * clock or left to timed calls and routines. The components that write to a surface look up its
 * drawable when they are created or started and then write a computed value to it. Where a raw
 * surface pointer is cached, a reference to its drawable is kept beside it, and update drops the
 * pointer once that reference is empty. Factories at the end build each type from template fields
 * before its lifecycle methods run.
 */
#include "scene/effects.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "core/coroutine_manager.h"
#include "core/debuger.h"
#include "platform/engine/instantiate.h"
#include "platform/engine/timed_calls.h"
#include "platform/engine/transform.h"
#include "platform/engine/world.h"

namespace harbor {

using engine::Drawable;
using engine::SceneObject;
using engine::Surface;
using engine::Time;

namespace {

// Every live drawable of the subtree, active objects only, depth first.
std::vector<engine::Ref<Drawable>> drawablesBelow(SceneObject& root) {
  std::vector<engine::Ref<Drawable>> out;
  // The lambda receives itself as self because its own name cannot be used while its type is still
  // being deduced. An inactive object ends the walk for its whole branch.
  auto walk = [&out](auto& self, SceneObject& go) -> void {
    if (!go.activeInHierarchy()) return;
    for (Drawable* d : go.getComponents<Drawable>()) out.emplace_back(d);
    for (engine::Transform* child : go.transform().children()) self(self, child->sceneObject());
  };
  walk(walk, root);
  return out;
}

// The object's first mesh drawable, or nullptr.
Drawable* meshOf(SceneObject& go) {
  for (Drawable* d : go.getComponents<Drawable>())
    if (d->kind() == engine::DrawableKind::Mesh) return d;
  return nullptr;
}

}  // namespace

void BaseEffectMono::start() {
  if (SpawnDelay > 0) {
    sceneObject().setActive(false);
    // The recycle timer is not started here, as the lifetime counts from the moment the object
    // shows: with SpawnDelay 2 and RecycleDelay 1 it shows at 2 s and is destroyed at 3 s.
    engine::callLater(*this, "spawnDelayFun", SpawnDelay, [this] { spawnDelayFun(); });
    return;
  }
  scheduleRecycle();
}

void BaseEffectMono::scheduleRecycle() {
  // Exactly -1 means keep; any other value, 0 included, schedules the destruction.
  if (RecycleDelay != -1) engine::callLater(*this, "recycleSelf", RecycleDelay, [this] { recycleSelf(); });
}

void BaseEffectMono::spawnDelayFun() {
  sceneObject().setActive(true);
  scheduleRecycle();
}

void BaseEffectMono::recycleSelf() { engine::destroy(&sceneObject()); }

void SM_TransRimShaderInOut::onCreated() {
  BaseRecycleAbleEffect::onCreated();
  // Snapshot of the configured values, which reset reads back by index, so the order here and
  // there has to agree.
  values = {Str, FadeIn, Stay, FadeOut};
  render = sceneObject().getComponent<Drawable>();
}

void SM_TransRimShaderInOut::write() {
  // Never a non-finite strength on the surface.
  if (!std::isfinite(mCurrStr)) return;
  if (Surface* surface = render ? render->surface() : nullptr) surface->setFloat("_AllPower", mCurrStr);
}

void SM_TransRimShaderInOut::doEffect() { write(); }

void SM_TransRimShaderInOut::onFrame() {
  // With Str 2, FadeIn 1, Stay 1 and FadeOut 2 the strength is 1 at 0.5 s, 2 at 1.5 s and 1.5 at 3
  // s; the fall is not scaled by Str. With FadeIn 0 the rising branch is not entered, so its
  // division never meets a zero.
  mTimeGoes += Time::deltaTime();
  const float s = mTimeGoes;
  // At exactly FadeIn or FadeIn + Stay the previous value stays.
  if (s < FadeIn) mCurrStr = s * Str / FadeIn;
  if (FadeIn < s && s < FadeIn + Stay) mCurrStr = Str;
  if (s > FadeIn + Stay) {
    // Kept: keeps falling below 0. Reading: with no fade-out time it is 0 after the stay.
    mCurrStr = FadeOut > 0 ? Str - (s - FadeIn - Stay) / FadeOut : 0;
  }
  write();
}

void SM_TransRimShaderInOut::reset() {
  mCurrStr = values[0];
  FadeIn = values[1];
  Stay = values[2];
  FadeOut = values[3];
  mTimeGoes = 0;
}

void ChangeColorEffect::start() {
  if (colorEfts.empty()) return;
  if (!target) target = &sceneObject();
  // Gathered once and shared by all flashes: a drawable that is added or activated later does not
  // take part.
  renders = drawablesBelow(*target);
  if (!CoroutineManager::Singleton) {
    Debuger::Err("ChangeColorEffect: no CoroutineManager");
    return;
  }
  // These routines run on the manager, not on this component, yet they use its members. The ids
  // are kept so that onDestroy can stop them before those members go away.
  for (const ChangeInfo& info : colorEfts) corIds.push_back(CoroutineManager::Singleton->startCoroutine(flash(info)));
}

engine::Routine ChangeColorEffect::flash(ChangeInfo info) {
  co_yield engine::wait::seconds(info.delay);
  if (renders.empty()) co_return;
  // Evaluated again when the colours are put back, because a drawable or its surface may have
  // disappeared during keepTime.
  auto flashing = [](const engine::Ref<Drawable>& r) {
    return r && !r->sceneObject().getComponent<engine::ParticleEmitter>() && r->surface();
  };
  // The colour from before the flashes: taken only while none shows, so overlapping entries do
  // not take a flash colour for it.
  bool taken = m_showing > 0;
  for (const auto& r : renders) {
    if (!flashing(r)) continue;
    Surface* surface = r->surface();
    if (!taken) {
      originColor = surface->getColor("_MainColor");
      taken = true;
    }
    surface->setFloat("_IsHit", 1);
    surface->setColor("_MainColor", info.color);
  }
  ++m_showing;
  co_yield engine::wait::seconds(info.keepTime);
  // There is no co_yield between this decrement and the loop below, so no other flash can run in
  // between, find a count of 0 and take a flash colour for the original.
  --m_showing;
  // Kept: every drawable goes back to the first one's colour.
  for (const auto& r : renders) {
    if (!flashing(r)) continue;
    r->surface()->setFloat("_IsHit", 0);
    r->surface()->setColor("_MainColor", originColor);
  }
}

void ChangeColorEffect::onDestroy() {
  // Kept: a flash stopped mid-way stays on.
  if (CoroutineManager::Singleton)
    for (int64_t id : corIds) CoroutineManager::Singleton->stopCoroutine(id);
}

void FadeInOut::start() {
  startTime = static_cast<float>(Time::time());
  m_drawable = meshOf(sceneObject());
  mat = m_drawable ? m_drawable->surface() : nullptr;
  if (!mat) setEnabled(false);
}

void FadeInOut::update() {
  // Only the writes depend on the surface. The lifetime check below still runs, so the object is
  // destroyed on time even if its drawable went first.
  if (!m_drawable) mat = nullptr;
  const float elapsed = static_cast<float>(Time::time()) - startTime;
  if (elapsed > lifeCycle) {
    engine::destroyImmediate(&sceneObject());
    // Leave at once: this component belongs to the object just destroyed, so its members must not
    // be used any more.
    return;
  }
  if (!mat) return;
  // Kept: alphas above 1 while more than a second is left.
  for (const char* name : {"_Color", "_OutlineColor"}) {
    engine::Color c = mat->getColor(name);
    // Alpha equals the seconds left: with lifeCycle 2 it is 1.5 after 0.5 s, 1 after 1 s and 0.5
    // after 1.5 s. Reading the colour first preserves its other channels.
    c.a = lifeCycle - elapsed;
    mat->setColor(name, c);
  }
}

void DissolveCtr::start() {
  m_drawable = meshOf(sceneObject());
  mat = m_drawable ? m_drawable->surface() : nullptr;
  if (mat) mat->setFloat("_Amount", 0);
}

void DissolveCtr::update() {
  if (!m_drawable) mat = nullptr;
  const float dt = Time::deltaTime();
  // v is written before it grows, so the first write is 0. With startTime 1 and endTime 4 it gains
  // dt / 3 a frame, reaching about 1 three seconds later. The floor of 0.01 keeps the divisor
  // positive when endTime is not after startTime.
  if (t >= startTime) {
    if (mat) mat->setFloat("_Amount", v);
    v += dt / std::max(0.01f, endTime - startTime);
  }
  if (t <= endTime) t += dt;
}

void UVAnim::start() {
  m_drawable = sceneObject().getComponent<Drawable>();
  if (m_drawable) mat = m_drawable->surface();
}

void UVAnim::update() {
  if (!m_drawable) mat = nullptr;
  if (!mat) return;
  const auto time = static_cast<float>(Time::time());
  // Derived from the clock instead of being accumulated, so objects with equal speeds stay in step
  // whenever they were started.
  vec2 = {time * scrollSpeed_X, time * scrollSpeed_Y};
  mat->mainTextureOffset = vec2;
}

void SelfRotate::update() {
  const float dt = Time::deltaTime();
  transform().rotate({x * dt, y * dt, z * dt});
}

// Called from both awake and start, so a renderer assigned between the two still gets its layer
// and order.
void SortingLayer::apply() {
  if (!renderer) renderer = sceneObject().getComponent<Drawable>();
  if (!renderer) return;
  renderer->sortingLayerName = "Floor";
  renderer->sortingOrder = 100;
}

void RoParticleScaler::awake() {
  auto walk = [this](auto& self, SceneObject& go) -> void {
    // Replaces the local scale instead of multiplying it, so the emitter's authored scale is lost.
    // Unlike drawablesBelow, this walk also enters inactive objects.
    if (go.getComponent<engine::ParticleEmitter>()) go.transform().setLocalScale({ScaleSize, ScaleSize, ScaleSize});
    for (engine::Transform* child : go.transform().children()) self(self, child->sceneObject());
  };
  walk(walk, sceneObject());
}

// Erasing one keyword and inserting the other leaves exactly one of the pair set, and repeating a
// call changes nothing. The set is global, so with several of these components the latest call
// decides.
void Displace::apply(bool on) {
  auto& keywords = engine::GlobalLighting::current().shaderKeywords;
  keywords.erase(on ? kOffKeyword : kOnKeyword);
  keywords.insert(on ? kOnKeyword : kOffKeyword);
}

namespace {

// The fallback covers an absent key only; a key that is present goes through asFloat whatever it
// holds.
float floatField(const engine::JsonNode& fields, const char* key, float fallback) {
  const auto* node = fields.find(key);
  return node ? node->asFloat() : fallback;
}

}  // namespace

// Where a factory passes the member itself as the fallback, the default from the class declaration
// applies to an absent key, so changing it there is enough.
void registerEffectComponentTypes() {
  engine::ComponentTypes::add("BaseEffectMono", [](const engine::JsonNode& f) {
    auto c = std::make_unique<BaseEffectMono>();
    c->RecycleDelay = floatField(f, "RecycleDelay", c->RecycleDelay);
    c->SpawnDelay = floatField(f, "SpawnDelay", c->SpawnDelay);
    return c;
  });
  engine::ComponentTypes::add("SM_TransRimShaderInOut", [](const engine::JsonNode& f) {
    auto c = std::make_unique<SM_TransRimShaderInOut>();
    c->Str = floatField(f, "Str", c->Str);
    c->FadeIn = floatField(f, "FadeIn", c->FadeIn);
    c->Stay = floatField(f, "Stay", c->Stay);
    c->FadeOut = floatField(f, "FadeOut", c->FadeOut);
    return c;
  });
  engine::ComponentTypes::add("ChangeColorEffect", [](const engine::JsonNode& f) {
    auto c = std::make_unique<ChangeColorEffect>();
    if (const auto* list = f.find("colorEfts"); list && list->isArray())
      for (const auto& e : list->children()) {
        const auto& color = e.get("color");
        // The braces follow the field order of ChangeInfo. A missing alpha becomes 1 while the
        // other channels become 0, so a colour given without alpha is opaque.
        c->colorEfts.push_back({floatField(e, "delay", 0),
                                {floatField(color, "r", 0), floatField(color, "g", 0), floatField(color, "b", 0),
                                 floatField(color, "a", 1)},
                                floatField(e, "keepTime", 0)});
      }
    return c;
  });
  engine::ComponentTypes::add("FadeInOut", [](const engine::JsonNode& f) {
    auto c = std::make_unique<FadeInOut>();
    c->lifeCycle = floatField(f, "lifeCycle", c->lifeCycle);
    return c;
  });
  engine::ComponentTypes::add("DissolveCtr", [](const engine::JsonNode& f) {
    auto c = std::make_unique<DissolveCtr>();
    c->startTime = floatField(f, "startTime", c->startTime);
    c->endTime = floatField(f, "endTime", c->endTime);
    return c;
  });
  engine::ComponentTypes::add("UVAnim", [](const engine::JsonNode& f) {
    auto c = std::make_unique<UVAnim>();
    c->scrollSpeed_X = floatField(f, "scrollSpeed_X", c->scrollSpeed_X);
    c->scrollSpeed_Y = floatField(f, "scrollSpeed_Y", c->scrollSpeed_Y);
    return c;
  });
  engine::ComponentTypes::add("SelfRotate", [](const engine::JsonNode& f) {
    auto c = std::make_unique<SelfRotate>();
    c->x = floatField(f, "x", 0);
    c->y = floatField(f, "y", 0);
    c->z = floatField(f, "z", 0);
    return c;
  });
  engine::ComponentTypes::add("SortingLayer", [](const engine::JsonNode&) { return std::make_unique<SortingLayer>(); });
  engine::ComponentTypes::add("RoParticleScaler", [](const engine::JsonNode& f) {
    auto c = std::make_unique<RoParticleScaler>();
    c->ScaleSize = floatField(f, "ScaleSize", c->ScaleSize);
    return c;
  });
  engine::ComponentTypes::add("Displace", [](const engine::JsonNode&) { return std::make_unique<Displace>(); });
  engine::ComponentTypes::add("GerstnerDisplace",
                              [](const engine::JsonNode&) { return std::make_unique<GerstnerDisplace>(); });
}

}  // namespace harbor
