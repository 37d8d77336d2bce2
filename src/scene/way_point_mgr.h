#pragma once
// The actors' birth points and waypoints of a level, filled in the editor and read by the
// scripts only. Registered as the template component type "WayPointMgr" (transforms named by
// path inside the same copy). Main thread only. The names are the scripts' API.

#include <string>
#include <vector>

#include "platform/engine/component.h"
#include "platform/engine/instantiate.h"
#include "platform/engine/ref.h"
#include "platform/engine/transform.h"

namespace harbor {

struct ActorPoint {
  engine::Ref<engine::Transform> born;
  std::vector<engine::Ref<engine::Transform>> wayPoints;
};

class WayPointMgr final : public engine::Component, public engine::ResolvesObjectPaths {
 public:
  WayPointMgr();
  static engine::Ref<WayPointMgr> Singleton;

  std::vector<ActorPoint> points;
  ActorPoint playerPoint;

  static void RegisterComponentType();
  void resolveObjectPaths(engine::SceneObject& root) override;

 private:
  struct PointPaths {
    std::string born;
    std::vector<std::string> wayPoints;
  };
  std::vector<PointPaths> m_pointPaths;
  PointPaths m_playerPaths;
};

}  // namespace harbor
