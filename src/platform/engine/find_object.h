#pragma once
// The first live component of a type among the current world's objects (roots in creation
// order, each hierarchy depth first), or nullptr. Main thread only.

#include "platform/engine/scene_object.h"
#include "platform/engine/world.h"

namespace harbor::engine {

template <class T>
T* findObjectOfType() {
  World* world = World::current();
  if (!world) return nullptr;
  for (SceneObject* root : world->roots())
    if (T* found = root->getComponentInChildren<T>()) return found;
  return nullptr;
}

}  // namespace harbor::engine
