#pragma once
// Base of everything that lives in the world and can be destroyed: scene objects and components.
// Main thread only.

#include <memory>
#include <string>

#include "platform/engine/ref.h"

namespace harbor::engine {

class Object;
void destroy(Object* object);
void destroyImmediate(Object* object);

class Object {
 public:
  Object() = default;
  Object(const Object&) = delete;
  Object& operator=(const Object&) = delete;
  virtual ~Object();

  const std::string& name() const { return m_name; }
  void setName(std::string name) { m_name = std::move(name); }

  // False once destroyed; a deferred destroy keeps the object alive until the end of the frame.
  bool alive() const { return m_life->alive; }
  // True from the moment a destroy was asked for.
  bool destroying() const { return m_destroying; }
  const std::shared_ptr<ObjectLife>& life() const { return m_life; }

 protected:
  friend class World;
  friend class SceneObject;
  friend void destroy(Object*);
  void markDead() { m_life->alive = false; }

  std::string m_name;
  bool m_destroying = false;

 private:
  std::shared_ptr<ObjectLife> m_life = std::make_shared<ObjectLife>();
};

// Destroys the object at the end of the current frame (its components and children with it).
void destroy(Object* object);
// Destroys the object now. The memory itself is released at the end of the frame, so a
// component that destroys its own object may still return from the calling hook.
void destroyImmediate(Object* object);

template <class T>
void destroy(const Ref<T>& ref) { destroy(static_cast<Object*>(ref.get())); }
template <class T>
void destroyImmediate(const Ref<T>& ref) { destroyImmediate(static_cast<Object*>(ref.get())); }

}  // namespace harbor::engine
