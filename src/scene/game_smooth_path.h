#pragma once
// A waypoint path whose waypoints may each own a spawner object placed on them. Registered as
// the template component type "GameSmoothPath" (a waypoint's "spawner" names an object of the
// same copy by path). Main thread only.

#include <string>
#include <vector>

#include "platform/engine/instantiate.h"
#include "platform/engine/ref.h"
#include "platform/engine/scene_object.h"
#include "scene/waypoint_path.h"

namespace harbor {

struct GameSmoothWaypoint {
  engine::Vec3 position;  // in the path object's local space
  engine::Ref<engine::SceneObject> spawner;  // may be empty
  engine::Vec3 tangent;  // carried for the scripts and the editor; evaluation never reads it
  float roll = 0;        // degrees

  engine::Vec4 AsVector4() const { return {position, roll}; }
  static GameSmoothWaypoint FromVector4(const engine::Vec4& v) { return {v.xyz(), {}, {}, v.w}; }
  static GameSmoothWaypoint fromFields(const engine::JsonNode& fields);
};

class GameSmoothPath final : public WaypointPath<GameSmoothWaypoint>, public engine::ResolvesObjectPaths {
 public:
  using GameWaypoint = GameSmoothWaypoint;
  static void RegisterComponentType();

  // Sets each live spawner's local position to its waypoint's position.
  void ResetSpawnerPos();
  void resolveObjectPaths(engine::SceneObject& root) override;

 private:
  std::vector<std::string> m_spawnerPaths;  // one a waypoint, from a template
};

}  // namespace harbor
