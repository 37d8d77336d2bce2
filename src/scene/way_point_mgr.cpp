/*
 * Turns the paths of a level's birth points and waypoints into transform references in two steps.
 * The registered factory only stores path strings, since it has no object tree to search.
 * resolveObjectPaths later looks them up below the given root and fills the public lists.
 */
#include "scene/way_point_mgr.h"

#include <memory>

#include "platform/engine/scene_query.h"

namespace harbor {

engine::Ref<WayPointMgr> WayPointMgr::Singleton;

WayPointMgr::WayPointMgr() { Singleton = this; }

void WayPointMgr::resolveObjectPaths(engine::SceneObject& root) {
  auto find = [&root](const std::string& path) -> engine::Ref<engine::Transform> {
    if (path.empty()) return {};
    engine::SceneObject* found = engine::findChildByPath(root, path);
    // A path that finds nothing gives an empty reference, just as an empty path does.
    return found ? &found->transform() : nullptr;
  };
  auto resolve = [&find](const PointPaths& paths) {
    ActorPoint point{find(paths.born), {}};
    // Unresolved waypoints are still added, so positions in the list match those in the template.
    for (const std::string& p : paths.wayPoints) point.wayPoints.push_back(find(p));
    return point;
  };
  // Resolving again replaces the points instead of appending duplicates.
  points.clear();
  for (const PointPaths& paths : m_pointPaths) points.push_back(resolve(paths));
  playerPoint = resolve(m_playerPaths);
}

void WayPointMgr::RegisterComponentType() {
  engine::ComponentTypes::add("WayPointMgr", [](const engine::JsonNode& fields) {
    auto mgr = std::make_unique<WayPointMgr>();
    auto read = [](const engine::JsonNode& node) {
      PointPaths paths{node.get("born").asString(), {}};
      if (const auto* list = node.find("wayPoints"); list && list->isArray())
        for (const auto& item : list->children()) paths.wayPoints.push_back(item.asString());
      return paths;
    };
    if (const auto* list = fields.find("points"); list && list->isArray())
      for (const auto& item : list->children()) mgr->m_pointPaths.push_back(read(item));
    // Without this field the stored paths stay empty, and playerPoint resolves to no birth point
    // and no waypoints.
    if (const auto* player = fields.find("playerPoint")) mgr->m_playerPaths = read(*player);
    return mgr;
  });
}

}  // namespace harbor
