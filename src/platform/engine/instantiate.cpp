#include "platform/engine/instantiate.h"

#include <map>

#include "platform/engine/console_log.h"
#include "platform/engine/template_fields.h"
#include "platform/engine/world.h"

namespace harbor::engine {
namespace {

std::map<std::string, ComponentFactory>& factories() {
  // The engine's own template types are there from the start.
  static std::map<std::string, ComponentFactory> map{{"Drawable", template_fields::drawable}};
  return map;
}

void build(SceneObject& object, const TemplateNode& node) {
  object.setLayer(node.layer);
  if (!node.tag.empty()) object.setTag(node.tag);
  for (const TemplateComponent& c : node.components) {
    auto it = factories().find(c.type);
    if (it == factories().end()) {
      ConsoleLog::error("Failed to build component '" + c.type + "' of '" + node.name + "': the type is not registered.");
      continue;
    }
    std::unique_ptr<Component> component;
    try {
      component = it->second(c.fields);
    } catch (const std::exception& e) {
      ConsoleLog::error("Failed to build component '" + c.type + "' of '" + node.name + "': " + e.what() + ".");
      continue;
    }
    if (component) object.addComponent(std::move(component));
  }
  for (const TemplateNode& childNode : node.children) {
    Ref<SceneObject> child = object.world().createObject(childNode.name);
    child->setActive(childNode.active);
    child->transform().setParent(&object.transform());
    build(*child, childNode);
  }
}

void resolvePaths(SceneObject& object, SceneObject& root) {
  for (const auto& c : object.components())
    if (auto* r = dynamic_cast<ResolvesObjectPaths*>(c.get())) r->resolveObjectPaths(root);
  for (Transform* child : object.transform().children()) resolvePaths(child->sceneObject(), root);
}

}  // namespace

void ComponentTypes::add(const std::string& typeName, ComponentFactory factory) {
  factories()[typeName] = std::move(factory);
}

bool ComponentTypes::has(const std::string& typeName) { return factories().count(typeName) != 0; }

void ComponentTypes::remove(const std::string& typeName) { factories().erase(typeName); }

Ref<SceneObject> instantiate(const SceneTemplate& asset) {
  World* world = World::current();
  if (!world) {
    ConsoleLog::error("Failed to instantiate '" + asset.name() + "': there is no world.");
    return {};
  }
  const TemplateNode& root = asset.root();
  Ref<SceneObject> object = world->createObject(root.name);
  // Built inactive so that no hook runs on a half-made tree.
  object->setActive(false);
  build(*object, root);
  resolvePaths(*object, *object);
  if (root.active) object->setActive(true);
  return object;
}

}  // namespace harbor::engine
