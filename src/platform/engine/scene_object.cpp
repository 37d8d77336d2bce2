/*
 * Builds scene objects and keeps the active state of an object tree in step. The transform is made
 * with the object as its first component; others join through attach, which links each to its
 * object before refreshing its activity. setActive changes the object's own flag, and
 * refreshActive combines it with the parent's state and carries the result down.
 */
#include "platform/engine/scene_object.h"

#include <string>

#include "platform/engine/console_log.h"
#include "platform/engine/world.h"

namespace harbor::engine {

SceneObject::SceneObject(World& world, std::string name) : m_world(&world) {
  m_name = std::move(name);
  auto transform = std::unique_ptr<Transform>(new Transform());
  m_transform = transform.get();
  transform->m_object = this;
  // Set by hand because the transform is put in the list directly and does not go through attach.
  transform->m_awoken = true;
  transform->m_enableNotified = true;
  m_components.push_back(std::move(transform));
}

Ref<SceneObject> SceneObject::create(std::string name) {
  World* world = World::current();
  if (!world) {
    ConsoleLog::error("Failed to create scene object '" + name + "': there is no world.");
    return {};
  }
  return world->createObject(std::move(name));
}

void SceneObject::setActive(bool active) {
  if (m_activeSelf == active) return;
  m_activeSelf = active;
  refreshActive();
}

bool SceneObject::survivesSceneLoad() const {
  const Transform* root = m_transform;
  while (root->parent()) root = root->parent();
  return root->sceneObject().m_survivesSceneLoad;
}

Component& SceneObject::addComponent(std::unique_ptr<Component> component) {
  Component& ref = *component;
  attach(std::move(component));
  return ref;
}

void SceneObject::attach(std::unique_ptr<Component> component) {
  Component* c = component.get();
  c->m_object = this;
  m_components.push_back(std::move(component));
  c->refreshActivity();
}

void SceneObject::refreshActive() {
  const Transform* parent = m_transform->parent();
  bool now = m_activeSelf && (!parent || parent->sceneObject().m_activeInHierarchy);
  // An unchanged result stops here, so switching an object under an inactive parent runs no hooks.
  if (now == m_activeInHierarchy || !alive()) return;
  // Stored before the loops, since each child reads it from its parent.
  m_activeInHierarchy = now;
  // Hooks may add components or children; index loops see the additions.
  for (size_t i = 0; i < m_components.size(); ++i) m_components[i]->refreshActivity();
  // Held by value, so a hook that adds or moves children does not upset the loop.
  auto children = m_transform->children();
  for (Transform* child : children) child->sceneObject().refreshActive();
}

}  // namespace harbor::engine

namespace harbor::engine {

void SceneObject::setLayer(int layer) {
  if (layer < 0 || layer > 31) {
    ConsoleLog::error("SceneObject.setLayer: layer " + std::to_string(layer) + " is outside 0..31");
    return;
  }
  m_layer = layer;
}

}  // namespace harbor::engine
