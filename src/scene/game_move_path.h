#pragma once
// A waypoint path whose waypoints carry a zone id; the scripts read and replace `m_Waypoints`
// (and must call InvalidateDistanceCache after an edit). Registered as the template component
// type "GameMovePath". Main thread only.

#include "scene/waypoint_path.h"

namespace harbor {

struct GameMoveWaypoint {
  engine::Vec3 position;  // in the path object's local space
  engine::Vec3 tangent;   // carried for the scripts and the editor; evaluation never reads it
  int zoneId = 0;
  float roll = 0;  // degrees

  engine::Vec4 AsVector4() const { return {position, roll}; }
  static GameMoveWaypoint FromVector4(const engine::Vec4& v) { return {v.xyz(), {}, 0, v.w}; }
  static GameMoveWaypoint fromFields(const engine::JsonNode& fields);
};

class GameMovePath final : public WaypointPath<GameMoveWaypoint> {
 public:
  using GameWaypoint = GameMoveWaypoint;
  static void RegisterComponentType();
};

}  // namespace harbor
