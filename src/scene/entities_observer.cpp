/*
 * Mirrors reported entities as scene objects, reached through the static instance and Root.
 * AddEntity creates the root on demand and appends to the observer's list; the buff, property and
 * log calls find their entity there by actorID. ClearData destroys the entity objects but leaves
 * the root and observer ready for new ones.
 */
#include "scene/entities_observer.h"

#include <memory>

#include "platform/engine/console_log.h"
#include "platform/engine/instantiate.h"

namespace harbor::Vesk::Editor {

void EntitiesObserver::Create(const std::string& name) {
  // Kept: a second Create leaves the earlier root (and its entities) where they are.
  auto root = engine::SceneObject::create(name.empty() ? "[ENTITIES]" : "[ENTITIES " + name + "]");
  root->dontDestroyOnLoad();
  root->setNotEditable();
  instance = &root->addComponent<EntitiesObserver>();
  Root = root;
}

void EntitiesObserver::AddEntity(const std::string& name, int camp, int petID, int64_t actorID) {
  // Either reference may be empty because nothing was created yet or because its object is gone.
  // The new observer starts with an empty list.
  if (!instance || !Root) Create();
  auto go = engine::SceneObject::create(name + "-" + GetCampStr(camp));
  go->transform().setParent(&Root->transform());
  if (camp == kFriendCamp) go->transform().setAsFirstSibling();
  else if (camp == kEnemyCamp) go->transform().setAsLastSibling();
  go->dontDestroyOnLoad();
  go->setNotEditable();
  auto& entity = go->addComponent<Entity>();
  entity.petID = petID;
  entity.actorID = actorID;
  instance->entities.push_back(&entity);
}

// Searches in the order of adding. AddEntity accepts a repeated actorID, so a second such entity
// gets its own object while all reports keep going to the first.
Entity* EntitiesObserver::GetEntity(int64_t actorID) {
  if (instance)
    for (const auto& entity : instance->entities)
      if (entity && entity->actorID == actorID) return entity.get();
  engine::ConsoleLog::error("没有找到对应的VeskEntity  实体ID是:>>>" + std::to_string(actorID));
  return nullptr;
}

void EntitiesObserver::AddBuff(int64_t actorID, int buffID, const std::string& des) {
  // A buffID reported again replaces its description.
  if (Entity* entity = GetEntity(actorID)) entity->buffDict[buffID] = des;
}

void EntitiesObserver::AddProperty(int64_t actorID, VeskPropertyType property, int64_t value) {
  if (Entity* entity = GetEntity(actorID)) entity->Properties[property] = value;
}

void EntitiesObserver::AddLog(int64_t actorID, const std::string& log) {
  if (Entity* entity = GetEntity(actorID)) entity->logList.push_back(log);
}

void EntitiesObserver::ClearData() {
  if (!instance || !Root) return;
  for (const auto& entity : instance->entities)
    if (entity) engine::destroy(&entity->sceneObject());
  // Emptied at once, so a later GetEntity cannot hand out an entity whose destruction was just
  // requested.
  instance->entities.clear();
}

std::string EntitiesObserver::GetCampStr(int camp) {
  if (camp == kFriendCamp) return "友方";
  if (camp == kEnemyCamp) return "敌方";
  return "";
}

void EntitiesObserver::RegisterComponentTypes() {
  engine::ComponentTypes::add("Vesk.Editor.EntitiesObserver",
                              [](const engine::JsonNode&) { return std::make_unique<EntitiesObserver>(); });
  engine::ComponentTypes::add("Vesk.Editor.Entity", [](const engine::JsonNode& fields) {
    auto entity = std::make_unique<Entity>();
    // An absent key leaves the member's default in place.
    if (const auto* id = fields.find("Id")) entity->Id = id->asInt();
    if (const auto* name = fields.find("Name")) entity->Name = name->asString();
    return entity;
  });
}

}  // namespace harbor::Vesk::Editor
