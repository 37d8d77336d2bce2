/*
 * Each entry of delays becomes one routine that waits, loads its resource, records the name and
 * attaches the object to its parent. Parents arrive in two steps: the registered factory stores
 * paths in m_parentPaths, and resolveObjectPaths turns them into references, which has to happen
 * before start hands copies of the entries to the routines.
 */
#include "scene/delay_spawner.h"

#include <memory>

#include "platform/engine/scene_query.h"
#include "resources/res_manager.h"

namespace harbor {

void DelaySpawner::start() {
  if (delays.empty()) return;
  loadedResList.clear();
  corList.clear();
  for (const SpawnInfo& info : delays) {
    if (info.resName.empty()) continue;
    corList.push_back(startRoutine(spawn(info)));
  }
}

// Taken by value: the copy lives in the routine's frame, so a change to delays during the wait
// cannot touch it.
engine::Routine DelaySpawner::spawn(SpawnInfo info) {
  if (info.delay > 0) co_yield engine::wait::seconds(info.delay);
  engine::Ref<engine::SceneObject> go = ResManager::Singleton().LoadObjSync(info.resName).go;
  loadedResList.push_back(info.resName);
  // The parent's local frame, not the world position, places the object.
  if (go && info.parent) go->transform().setParent(info.parent.get(), false);
}

void DelaySpawner::onDestroy() {
  // Routines stop before the names are returned, so none can load and record another one
  // afterwards.
  for (const auto& handle : corList) stopRoutine(handle);
  corList.clear();
  for (const std::string& name : loadedResList) ResManager::Singleton().ReturnObj(name);
  loadedResList.clear();
}

void DelaySpawner::resolveObjectPaths(engine::SceneObject& root) {
  for (size_t i = 0; i < delays.size() && i < m_parentPaths.size(); ++i) {
    if (m_parentPaths[i].empty()) continue;
    if (engine::SceneObject* found = engine::findChildByPath(root, m_parentPaths[i]))
      delays[i].parent = &found->transform();
  }
}

void DelaySpawner::RegisterComponentType() {
  engine::ComponentTypes::add("DelaySpawner", [](const engine::JsonNode& fields) {
    auto spawner = std::make_unique<DelaySpawner>();
    if (const auto* list = fields.find("delays"); list && list->isArray())
      for (const auto& item : list->children()) {
        spawner->delays.push_back({item.get("delay").asFloat(), item.get("resName").asString(), {}});
        // Pushed for an empty path too, because resolveObjectPaths pairs both vectors by index.
        spawner->m_parentPaths.push_back(item.get("parent").asString());
      }
    return spawner;
  });
}

}  // namespace harbor
