/*
 * Passes destruction on to the object's world: destroy marks the object and queues it there, while
 * destroyImmediate has the world do it at once.
 */
#include "platform/engine/object.h"

#include "platform/engine/scene_object.h"
#include "platform/engine/world.h"

namespace harbor::engine {
namespace {

// Null for an Object that is neither a scene object nor a component; both destroy calls then do
// nothing.
World* worldOf(Object* object) {
  if (auto* so = dynamic_cast<SceneObject*>(object)) return &so->world();
  if (auto* c = dynamic_cast<Component*>(object)) return &c->sceneObject().world();
  return nullptr;
}

}  // namespace

Object::~Object() { m_life->alive = false; }

void destroy(Object* object) {
  if (!object || !object->alive() || object->destroying()) return;
  World* world = worldOf(object);
  if (!world) return;
  object->m_destroying = true;
  world->m_pendingDestroy.emplace_back(object);
}

void destroyImmediate(Object* object) {
  if (!object || !object->alive()) return;
  if (World* world = worldOf(object)) world->destroyNow(*object);
}

}  // namespace harbor::engine
