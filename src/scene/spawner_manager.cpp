/*
 * Moves spawn points to tagged positions. The manager walks the active objects from its own
 * downward, gathers their enabled fixers and has each look the tag up in its own list. Offsets are
 * added to the position recorded in awake, so awake must run before the first Fix, and repeated
 * calls do not accumulate.
 */
#include "scene/spawner_manager.h"

#include <memory>

#include "platform/engine/instantiate.h"
#include "platform/engine/scene_object.h"
#include "scene/waypoint_path.h"

namespace harbor {

engine::Ref<SpawnerManager> SpawnerManager::Singleton;

namespace {

void collectActive(const engine::SceneObject& object, std::vector<SpawnerPosFix*>& out) {
  // An inactive object ends the walk here, so nothing below it is visited.
  if (!object.activeInHierarchy()) return;
  for (SpawnerPosFix* fix : object.getComponents<SpawnerPosFix>())
    if (fix->enabled()) out.push_back(fix);
  for (engine::Transform* child : object.transform().children()) collectActive(child->sceneObject(), out);
}

}  // namespace

SpawnerPosFix::SpawnerPosFix() = default;

void SpawnerPosFix::awake() { orgPos = transform().position(); }

void SpawnerPosFix::Fix(const std::string& tag) {
  for (const FixInfo& info : fixList) {
    if (info.name != tag) continue;
    // With orgPos.x = 4, offsets of 1 and then 2 give x = 5 and then 6, not 7.
    transform().setPosition(orgPos + info.fixPos);
    return;
  }
}

void SpawnerPosFix::RegisterComponentType() {
  engine::ComponentTypes::add("SpawnerPosFix", [](const engine::JsonNode& fields) {
    auto fix = std::make_unique<SpawnerPosFix>();
    if (const auto* list = fields.find("fixList"); list && list->isArray())
      for (const auto& item : list->children())
        fix->fixList.push_back({item.get("name").asString(), vec3Field(item.get("fixPos"))});
    return fix;
  });
}

SpawnerManager::SpawnerManager() { Singleton = this; }

void SpawnerManager::FixPos(const std::string& tag) {
  std::vector<SpawnerPosFix*> fixes;
  collectActive(sceneObject(), fixes);
  // Parents are collected before their children, so the backward walk places a child first, and a
  // parent moved afterwards carries it along.
  for (auto it = fixes.rbegin(); it != fixes.rend(); ++it) (*it)->Fix(tag);
}

void SpawnerManager::RegisterComponentType() {
  engine::ComponentTypes::add("SpawnerManager", [](const engine::JsonNode&) { return std::make_unique<SpawnerManager>(); });
}

}  // namespace harbor
