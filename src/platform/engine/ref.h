#pragma once
// Weak handles to engine objects. A Ref reads as gone (false, get() == nullptr) once its object
// has been destroyed, so singletons and cached pointers never dangle. Main thread only.

#include <cstddef>
#include <memory>
#include <type_traits>

namespace harbor::engine {

// Shared between an object and every Ref to it; outlives the object.
struct ObjectLife {
  bool alive = true;
};

template <class T>
class Ref {
 public:
  Ref() = default;
  Ref(std::nullptr_t) {}
  Ref(T* object) : m_ptr(object), m_life(object ? object->life() : nullptr) {}
  Ref(T& object) : Ref(&object) {}
  template <class U>
    requires std::is_convertible_v<U*, T*>
  Ref(const Ref<U>& other) : m_ptr(other.get()), m_life(m_ptr ? m_ptr->life() : nullptr) {}

  T* get() const { return m_life && m_life->alive ? m_ptr : nullptr; }
  explicit operator bool() const { return get() != nullptr; }
  // Only on a live handle; a gone one gives nullptr and the caller must have checked.
  T* operator->() const { return get(); }
  T& operator*() const { return *get(); }
  void reset() { *this = Ref(); }

  // Two handles are equal when they name the same live object, or both are gone.
  template <class U>
  bool operator==(const Ref<U>& other) const { return static_cast<const void*>(get()) == static_cast<const void*>(other.get()); }
  bool operator==(std::nullptr_t) const { return get() == nullptr; }

 private:
  T* m_ptr = nullptr;
  std::shared_ptr<const ObjectLife> m_life;
};

}  // namespace harbor::engine
