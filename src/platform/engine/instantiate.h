#pragma once
// Scene objects made from scene-object templates, and the registry of component types that a
// template names. Main thread only.
//
// A template's components are built by the factory registered under their type name, given the
// component's fields; an unknown type is logged and skipped, the rest of the copy is still made.
// The engine's own type "Drawable" (template_fields.h) is registered from the start.

#include <functional>
#include <memory>
#include <string>

#include "platform/engine/bundle_asset.h"
#include "platform/engine/component.h"
#include "platform/engine/ref.h"
#include "platform/engine/scene_object.h"

namespace harbor::engine {

using ComponentFactory = std::function<std::unique_ptr<Component>(const JsonNode& fields)>;

class ComponentTypes {
 public:
  // Registers (or replaces) the factory of a type name.
  static void add(const std::string& typeName, ComponentFactory factory);
  static bool has(const std::string& typeName);
  static void remove(const std::string& typeName);
};

// A component whose template fields name other objects of the same copy by path ("a/b": the
// root's child a, its child b; "" the root itself). Resolved once the whole tree is built,
// before any component wakes.
class ResolvesObjectPaths {
 public:
  virtual ~ResolvesObjectPaths() = default;
  virtual void resolveObjectPaths(SceneObject& root) = 0;
};

// A new root object in the current world built from the template's tree: names, activity,
// layers, tags, components in order and children in order. The whole tree is built before any
// component wakes. Gone (empty) when there is no world.
Ref<SceneObject> instantiate(const SceneTemplate& asset);

}  // namespace harbor::engine
