#pragma once
// Copies of live scene objects. A component is copied only when it can copy itself
// (CopyableComponent); any other component is logged and left out of the copy, the rest of the
// copy is still made. Main thread only.

#include <memory>

#include "platform/engine/component.h"
#include "platform/engine/ref.h"
#include "platform/engine/scene_object.h"

namespace harbor::engine {

class CopyableComponent {
 public:
  virtual ~CopyableComponent() = default;
  // A new, unattached component with this one's settings.
  virtual std::unique_ptr<Component> copyComponent() const = 0;
};

// A copy of `original` with its hierarchy (names, activity, layers, tags, local position,
// rotation and scale, copyable components, children in order), placed under `parent` with the
// local values kept (nullptr: a root). The whole tree is built before any of it wakes. Empty
// when the original is being destroyed.
Ref<SceneObject> cloneObject(const SceneObject& original, Transform* parent);

}  // namespace harbor::engine
