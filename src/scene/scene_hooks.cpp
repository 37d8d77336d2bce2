/*
 * Connects component life-cycle events to actions installed from outside, and keeps track of
 * delayed calls per component. LoadWrapper passes its data to two static actions shared by all its
 * instances, while BaseBehaviour pairs each id from CoroutineManager with an entry in mCoroutines
 * that goes away when the call runs or is stopped. The registration functions at the end make
 * these types buildable by name.
 */
#include "scene/scene_hooks.h"

#include <algorithm>
#include <exception>

#include "core/coroutine_manager.h"
#include "core/debuger.h"
#include "platform/engine/instantiate.h"

namespace harbor {

void LoadWrapper::start() {
  setEnabled(false);
  run(WrapperAwakeAction, "awake");
}

void LoadWrapper::onDestroy() { run(WrapperDesroyAction, "destroy"); }

void LoadWrapper::run(const Action& action, const char* which) {
  if (!action) return;
  // Keeps an exception from escaping into start or onDestroy; the second handler covers thrown
  // values that are not std::exception and so carry no text.
  try {
    action(transform(), static_cast<int>(wrapperType), param);
  } catch (const std::exception& e) {
    Debuger::Err(std::string("LoadWrapper ") + which + " action failed: " + e.what());
  } catch (...) {
    Debuger::Err(std::string("LoadWrapper ") + which + " action failed");
  }
}

void LoadWrapper::RegisterComponentType() {
  engine::ComponentTypes::add("LoadWrapper", [](const engine::JsonNode& fields) {
    auto wrapper = std::make_unique<LoadWrapper>();
    // Without this field the wrapper keeps its default kind, RoleModel.
    if (const auto* kind = fields.find("wrapperType")) wrapper->wrapperType = static_cast<MonoType>(kind->asInt());
    wrapper->param = fields.get("param").asString();
    return wrapper;
  });
}

engine::Transform& BaseBehaviour::TransformExt() {
  if (!trans) trans = &transform();
  return *trans;
}

int64_t BaseBehaviour::delayCall(float delayedTime, std::function<void()> callback) {
  if (!CoroutineManager::Singleton) {
    Debuger::Err("BaseBehaviour.delayCall: no CoroutineManager");
    return -1;
  }
  // The id is known only once delayedCall returns; a call that ran inside it is not recorded.
  struct Record {
    int64_t id = -1;
    bool ran = false;
  };
  // Shared between this function and the scheduled lambda, which needs the id before it exists.
  // Normally an id such as 7 is stored here and listed, and the lambda later removes 7; if the
  // call already ran inside delayedCall, `ran` is true and 7 is not listed, as nothing would
  // remove it afterwards.
  auto record = std::make_shared<Record>();
  engine::Ref<BaseBehaviour> self(this);
  const int64_t id = CoroutineManager::Singleton->delayedCall(delayedTime, [self, record, callback = std::move(callback)] {
    record->ran = true;
    if (self) {
      auto& list = self->mCoroutines;
      // The id leaves the list before the callback runs, so a stopAllCoroutine made inside the
      // callback does not find it.
      list.erase(std::remove(list.begin(), list.end(), record->id), list.end());
    }
    if (callback) callback();
  });
  record->id = id;
  if (id != -1 && !record->ran) mCoroutines.push_back(id);
  return id;
}

void BaseBehaviour::stopCoroutine(int64_t id) {
  if (CoroutineManager::Singleton) CoroutineManager::Singleton->stopCoroutine(id);
  mCoroutines.erase(std::remove(mCoroutines.begin(), mCoroutines.end(), id), mCoroutines.end());
}

void BaseBehaviour::stopAllCoroutine() {
  if (CoroutineManager::Singleton)
    for (int64_t id : mCoroutines) CoroutineManager::Singleton->stopCoroutine(id);
  mCoroutines.clear();
}

namespace {

// For types that take nothing from the template: the fields are ignored and the object keeps its
// defaults.
template <class T>
void addPlain(const char* name) {
  engine::ComponentTypes::add(name, [](const engine::JsonNode&) { return std::make_unique<T>(); });
}

}  // namespace

void registerHookComponentTypes() {
  LoadWrapper::RegisterComponentType();
  addPlain<MonoBehaviourHook>("MonoBehaviourHook");
  addPlain<SkillConfig>("SkillConfig");
  addPlain<ActorBehavior>("ActorBehavior");
  addPlain<ActorSpawner>("ActorSpawner");
  addPlain<ShowFPS>("ShowFPS");
  addPlain<WaveTrigger>("WaveTrigger");
  engine::ComponentTypes::add("FxDuration", [](const engine::JsonNode& fields) {
    auto fx = std::make_unique<FxDuration>();
    if (const auto* d = fields.find("duration")) fx->duration = d->asFloat();
    return fx;
  });
}

}  // namespace harbor
