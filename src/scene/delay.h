#pragma once
// Shows a scene object after a delay: at start the target (its own scene object when none is
// set) is deactivated, and the timed call "DelayFunc" activates it delayTime seconds of scaled
// time later, once. A target destroyed meanwhile stays gone. Registered as the template
// component type "Delay" (fields delayTime and target, a path inside the same copy). Main
// thread only.

#include <string>

#include "platform/engine/component.h"
#include "platform/engine/instantiate.h"
#include "platform/engine/ref.h"
#include "platform/engine/scene_object.h"

namespace harbor {

class Delay final : public engine::Component, public engine::ResolvesObjectPaths {
 public:
  float delayTime = 1;
  engine::Ref<engine::SceneObject> target;

  void DelayFunc();

  static void RegisterComponentType();
  void resolveObjectPaths(engine::SceneObject& root) override;

 protected:
  void start() override;

 private:
  std::string m_targetPath;
  bool m_hasTargetPath = false;
};

}  // namespace harbor
