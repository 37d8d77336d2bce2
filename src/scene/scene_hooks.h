#pragma once
// Hooks between scene objects and the scripts, the common base of the host's own scene
// components with tracked delayed calls, and the designers' data holders. Main thread only.
//
// LoadWrapper disables itself at start and hands its transform, kind and param to
// WrapperAwakeAction; when destroyed it hands them to WrapperDesroyAction (also when destroyed
// before its start ran: then only the destroy action runs). A throwing action is logged.
//
// BaseBehaviour::delayCall schedules through CoroutineManager and records the id until the call
// has run or is stopped; destruction stops every recorded call.

#include <any>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/engine/bundle_asset.h"
#include "platform/engine/component.h"
#include "platform/engine/ref.h"
#include "platform/engine/scene_object.h"
#include "platform/engine/transform.h"

namespace harbor {

enum class MonoType { RoleModel = 1, Shadow = 2, AuditingHide = 3, Sound = 4 };

class LoadWrapper final : public engine::Component {
 public:
  using Action = std::function<void(engine::Transform& transform, int kind, const std::string& param)>;

  MonoType wrapperType = MonoType::RoleModel;
  std::string param;

  static inline Action WrapperAwakeAction;
  static inline Action WrapperDesroyAction;

  static void RegisterComponentType();

 protected:
  void start() override;
  void onDestroy() override;

 private:
  void run(const Action& action, const char* which);
};

// Data for the scripts; no behaviour of its own.
class MonoBehaviourHook final : public engine::Component {
 public:
  std::any extraData;
  std::shared_ptr<engine::TextAsset> original;
};

class BaseBehaviour : public engine::Component {
 public:
  std::map<std::string, engine::Ref<engine::Component>> mComponents;
  std::vector<int64_t> mCoroutines;
  engine::Transform* trans = nullptr;
  engine::Ref<engine::SceneObject> mGameObject;

  // The transform, cached on first use.
  engine::Transform& TransformExt();
  // Calls callback after delayedTime seconds of scaled time; the id (-1 without a
  // CoroutineManager, with an error line) stays recorded until the call has run or is stopped.
  int64_t delayCall(float delayedTime, std::function<void()> callback);
  void stopCoroutine(int64_t id);
  void stopAllCoroutine();

 protected:
  void onDestroy() override { stopAllCoroutine(); }
};

// Designers' markers and records, read by the scripts.
class SkillConfig final : public engine::Component {};
class ActorBehavior final : public engine::Component {};
class ActorSpawner final : public engine::Component {};
class ShowFPS final : public engine::Component {};
class WaveTrigger final : public BaseBehaviour {};
class FxDuration final : public engine::Component {
 public:
  float duration = 1;  // seconds
};
struct SkillKeyFrame {};
struct MountPoint {};

// Template component types of this file: LoadWrapper (wrapperType, param), MonoBehaviourHook,
// the markers, WaveTrigger and FxDuration (duration).
void registerHookComponentTypes();

}  // namespace harbor
