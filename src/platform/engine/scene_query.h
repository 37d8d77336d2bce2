#pragma once
// Finding scene objects and components across the world: by path ("a/b/c": a root named a, its
// child b, its child c) and every live component of a type. Main thread only.

#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/scene_object.h"
#include "platform/engine/world.h"

namespace harbor::engine {

// The first root (in creation order) whose descendants match the rest of the path, or nullptr.
// Inactive objects are found too. Empty segments are ignored ("a//b" is "a/b").
SceneObject* findByPath(const World& world, std::string_view path);
// Below `from`: the path's first segment names a child of `from`.
SceneObject* findChildByPath(const SceneObject& from, std::string_view path);
// The path of `object` from its root: each ancestor's name and "/", then its own name.
std::string pathOf(const SceneObject& object);

// Every live component of type T in the world, depth first in root order.
template <class T>
std::vector<T*> componentsOf(const World& world) {
  std::vector<T*> out;
  auto walk = [&out](auto& self, const SceneObject& object) -> void {
    for (T* c : object.getComponents<T>()) out.push_back(c);
    for (Transform* child : object.transform().children()) self(self, child->sceneObject());
  };
  for (SceneObject* root : world.roots()) walk(walk, *root);
  return out;
}

}  // namespace harbor::engine
