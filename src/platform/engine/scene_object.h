#pragma once
// A scene object: a named node of the world with a transform and ordered components. Created
// through World (or SceneObject::create in the current world), held through Ref. Main thread only.

#include <memory>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "platform/engine/component.h"
#include "platform/engine/object.h"
#include "platform/engine/transform.h"

namespace harbor::engine {

class World;

class SceneObject final : public Object {
 public:
  // A new active root object in the current world.
  static Ref<SceneObject> create(std::string name = "New Object");

  World& world() const { return *m_world; }
  Transform& transform() const { return *m_transform; }

  bool activeSelf() const { return m_activeSelf; }
  bool activeInHierarchy() const { return m_activeInHierarchy; }
  void setActive(bool active);

  int layer() const { return m_layer; }
  // Refuses a value outside 0..31 with an error line (the layer stays).
  void setLayer(int layer);
  const std::string& tag() const { return m_tag; }
  void setTag(std::string tag) { m_tag = std::move(tag); }

  // Marks the object as not editable in an inspector (a mark only; nothing here reads it).
  void setNotEditable(bool notEditable = true) { m_notEditable = notEditable; }
  bool notEditable() const { return m_notEditable; }

  // Keeps this object (with its hierarchy) alive across World::loadScene. Applies to the root.
  void dontDestroyOnLoad() { m_survivesSceneLoad = true; }
  bool survivesSceneLoad() const;

  template <class T, class... Args>
  T& addComponent(Args&&... args) {
    static_assert(std::is_base_of_v<Component, T> && !std::is_same_v<T, Transform>);
    auto component = std::make_unique<T>(std::forward<Args>(args)...);
    T& ref = *component;
    attach(std::move(component));
    return ref;
  }
  // Attaches an already built component (e.g. one made by a registered factory).
  Component& addComponent(std::unique_ptr<Component> component);

  // First live component of type T (the transform included), or nullptr.
  template <class T>
  T* getComponent() const {
    for (const auto& c : m_components)
      if (c->alive() && !c->destroying())
        if (auto* t = dynamic_cast<T*>(c.get())) return t;
    return nullptr;
  }
  template <class T>
  std::vector<T*> getComponents() const {
    std::vector<T*> out;
    for (const auto& c : m_components)
      if (c->alive() && !c->destroying())
        if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
    return out;
  }
  template <class T>
  T* getComponentInChildren() const {
    if (auto* t = getComponent<T>()) return t;
    for (Transform* child : m_transform->children())
      if (auto* t = child->sceneObject().getComponentInChildren<T>()) return t;
    return nullptr;
  }
  // Every component in order, the transform first.
  const std::vector<std::unique_ptr<Component>>& components() const { return m_components; }

 private:
  friend class World;
  friend class Transform;
  friend class Component;
  friend void destroyImmediate(Object*);
  SceneObject(World& world, std::string name);

  void attach(std::unique_ptr<Component> component);
  // Recomputes active-in-hierarchy for this object and its descendants, running the hooks.
  void refreshActive();

  World* m_world;
  Transform* m_transform = nullptr;
  std::vector<std::unique_ptr<Component>> m_components;
  bool m_activeSelf = true;
  bool m_activeInHierarchy = true;
  bool m_survivesSceneLoad = false;
  bool m_notEditable = false;
  int m_layer = 0;
  std::string m_tag = "Untagged";
};

}  // namespace harbor::engine
