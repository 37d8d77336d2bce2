/*
 * Registers the two path components with the template system and links smooth-path waypoints to
 * their spawners in two steps. The factory records one spawner path for each listed waypoint, and
 * resolveObjectPaths later turns those strings into object references under the copy's root.
 * ResetSpawnerPos works on the references alone.
 */
#include <memory>

#include "platform/engine/instantiate.h"
#include "platform/engine/scene_query.h"
#include "scene/game_move_path.h"
#include "scene/game_smooth_path.h"

namespace harbor {

engine::Vec3 vec3Field(const engine::JsonNode& node) {
  engine::Vec3 v;
  if (!node.isArray()) return v;
  float* out[] = {&v.x, &v.y, &v.z};
  // A short array fills only what it has: [4, 5] sets x and y and leaves z at its default.
  // Elements past the third are ignored.
  for (size_t i = 0; i < 3 && i < node.size(); ++i) *out[i] = node.at(i).asFloat();
  return v;
}

GameMoveWaypoint GameMoveWaypoint::fromFields(const engine::JsonNode& f) {
  return {vec3Field(f.get("position")), vec3Field(f.get("tangent")), f.get("zoneId").asInt(), f.get("roll").asFloat()};
}

GameSmoothWaypoint GameSmoothWaypoint::fromFields(const engine::JsonNode& f) {
  return {vec3Field(f.get("position")), {}, vec3Field(f.get("tangent")), f.get("roll").asFloat()};
}

void GameMovePath::RegisterComponentType() {
  engine::ComponentTypes::add("GameMovePath", [](const engine::JsonNode& fields) {
    auto path = std::make_unique<GameMovePath>();
    path->readFields(fields);
    return path;
  });
}

void GameSmoothPath::RegisterComponentType() {
  engine::ComponentTypes::add("GameSmoothPath", [](const engine::JsonNode& fields) {
    auto path = std::make_unique<GameSmoothPath>();
    path->readFields(fields);
    // An item without a spawner still adds an entry, so entry i stays paired with list item i.
    if (const auto* list = fields.find("m_Waypoints"); list && list->isArray())
      for (const auto& item : list->children()) path->m_spawnerPaths.push_back(item.get("spawner").asString());
    return path;
  });
}

void GameSmoothPath::resolveObjectPaths(engine::SceneObject& root) {
  // The shorter list ends the loop; waypoints past it keep the reference they have.
  for (size_t i = 0; i < m_Waypoints.size() && i < m_spawnerPaths.size(); ++i)
    if (!m_spawnerPaths[i].empty()) m_Waypoints[i].spawner = engine::findChildByPath(root, m_spawnerPaths[i]);
}

void GameSmoothPath::ResetSpawnerPos() {
  for (const auto& w : m_Waypoints)
    if (w.spawner) w.spawner->transform().setLocalPosition(w.position);
}

}  // namespace harbor
