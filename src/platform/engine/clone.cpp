/*
 * Copies a scene object and its descendants by recursion: cloneObject makes an inactive root,
 * copyInto fills each object, and only the finished tree is activated.
 */
#include "platform/engine/clone.h"

#include <typeinfo>

#include "platform/engine/console_log.h"
#include "platform/engine/world.h"

namespace harbor::engine {
namespace {

void copyInto(const SceneObject& from, SceneObject& to) {
  to.setLayer(from.layer());
  to.setTag(from.tag());
  const Transform& t = from.transform();
  to.transform().setLocalPosition(t.localPosition());
  to.transform().setLocalRotation(t.localRotation());
  to.transform().setLocalScale(t.localScale());
  for (const auto& c : from.components()) {
    // The new object already has its own transform, whose local values were set above, so no
    // second one is added.
    if (!c->alive() || c->destroying() || dynamic_cast<const Transform*>(c.get())) continue;
    auto* copyable = dynamic_cast<const CopyableComponent*>(c.get());
    if (!copyable) {
      ConsoleLog::warning("Failed to copy a component of '" + from.name() + "': " + typeid(*c).name() +
                          " cannot copy itself.");
      continue;
    }
    if (auto copy = copyable->copyComponent()) to.addComponent(std::move(copy));
  }
  for (Transform* child : t.children()) {
    const SceneObject& fromChild = child->sceneObject();
    if (!fromChild.alive() || fromChild.destroying()) continue;
    // The child is parented before it gets components, so they are added beneath the inactive
    // root; its local values are written after that too, and so hold relative to the new parent.
    Ref<SceneObject> toChild = to.world().createObject(fromChild.name());
    toChild->setActive(fromChild.activeSelf());
    toChild->transform().setParent(&to.transform());
    copyInto(fromChild, *toChild);
  }
}

}  // namespace

Ref<SceneObject> cloneObject(const SceneObject& original, Transform* parent) {
  if (!original.alive() || original.destroying()) return {};
  Ref<SceneObject> copy = original.world().createObject(original.name());
  // Built inactive so that no hook runs on a half-made tree.
  copy->setActive(false);
  if (parent) copy->transform().setParent(parent);
  copyInto(original, *copy);
  // An original that is itself inactive gives a copy that stays inactive.
  if (original.activeSelf()) copy->setActive(true);
  return copy;
}

}  // namespace harbor::engine
