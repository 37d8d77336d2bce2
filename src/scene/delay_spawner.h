#pragma once
// Loads resources from the resource cache after per-entry delays and places them under given
// parents; gives every recorded reference back when destroyed. Registered as the template
// component type "DelaySpawner" (parents named by path inside the same copy). Main thread only.

#include <string>
#include <vector>

#include "platform/engine/component.h"
#include "platform/engine/instantiate.h"
#include "platform/engine/ref.h"
#include "platform/engine/routine.h"
#include "platform/engine/transform.h"

namespace harbor {

struct SpawnInfo {
  float delay = 0;  // seconds of scaled time; 0 loads in the task's first step
  std::string resName;
  engine::Ref<engine::Transform> parent;  // a gone parent leaves the loaded object a root
};

class DelaySpawner final : public engine::Component, public engine::ResolvesObjectPaths {
 public:
  std::vector<SpawnInfo> delays;
  // Every name loaded (or tried: a failed load holds a reference too), once per load.
  std::vector<std::string> loadedResList;
  std::vector<engine::RoutineHandle> corList;

  static void RegisterComponentType();
  void resolveObjectPaths(engine::SceneObject& root) override;

 protected:
  void start() override;
  void onDestroy() override;

 private:
  engine::Routine spawn(SpawnInfo info);
  std::vector<std::string> m_parentPaths;
};

}  // namespace harbor
