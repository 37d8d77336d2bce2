#pragma once
// How host objects live inside Lua: every bound C++ type has one TypeInfo, and every value handed
// to Lua is a full userdata holding a HostBox, whose holder says who owns the object:
//
//   userdata --> HostBox { type, vtable }      get() gives the object, or null once it is gone
//                  +-- RawBox<T>     T*                 unowned (singletons, objects that outlive the call)
//                  +-- SharedBox<T>  shared_ptr<T>      shared with the host; freed by the collector
//                  +-- HandleBox<H>  a weak handle H    engine objects: reads as gone after destruction
//                  +-- ValueBox<T>   T by value         immutable value types (fixed-point numbers)
//
// The metatable of a type's userdata lives in the registry under the address of its TypeInfo.
// Main thread only.

#include <memory>
#include <string>
#include <type_traits>
#include <utility>

struct lua_State;

namespace harbor::engine {
class SceneObject;
class RoutineBody;
}

namespace harbor::script {

struct TypeInfo {
  std::string name;               // as scripts see it, e.g. "XBuffer"
  const TypeInfo* base = nullptr;  // bound base type, if any
  void* (*toBase)(void*) = nullptr;
  bool isValue = false;            // bound as an immutable value type
  // A value type whose copies need no destructor: its userdata get no finalizer, so the
  // collector frees them as it frees plain userdata. Every box of such a type is a ValueBox.
  bool trivialValue = false;
  // Bound scene-component types (set by bindClass): pushes the scene object's first live
  // component of the type, derived ones included, or nil.
  void (*pushComponentOf)(lua_State* L, engine::SceneObject& object) = nullptr;
  // Adds a new component of the type and pushes it; null for a type that is not made on its own
  // (abstract, no default construction, the transform, the bare component, a script proxy).
  void (*addComponentTo)(lua_State* L, engine::SceneObject& object) = nullptr;
  // Bound routine bodies (set by bindClass): the object at `index` shared as a routine, its
  // script object (if any) pinned while the routine is held.
  std::shared_ptr<engine::RoutineBody> (*routineOf)(lua_State* L, int index) = nullptr;
};


template <class T>
TypeInfo& typeOf() {
  static TypeInfo info;
  return info;
}

// Adjusts `object` of type `from` to a pointer to `to`; null when `from` does not derive from it.
inline void* castTo(void* object, const TypeInfo* from, const TypeInfo* to) {
  while (from && from != to) {
    object = from->toBase ? from->toBase(object) : object;
    from = from->base;
  }
  return from ? object : nullptr;
}

class HostBox {
 public:
  explicit HostBox(const TypeInfo* type) : m_type(type) {}
  virtual ~HostBox() = default;
  HostBox(const HostBox&) = delete;
  HostBox& operator=(const HostBox&) = delete;

  const TypeInfo* type() const { return m_type; }
  // The object as the box's own type, or null when it is gone.
  virtual void* get() const = 0;
  // The owning pointer when the box shares ownership with the host.
  virtual std::shared_ptr<void> shared() const { return nullptr; }

 private:
  const TypeInfo* m_type;
};

template <class T>
class RawBox final : public HostBox {
 public:
  explicit RawBox(T* object) : HostBox(&typeOf<std::remove_cv_t<T>>()), m_object(object) {}
  void* get() const override { return const_cast<std::remove_cv_t<T>*>(m_object); }

 private:
  T* m_object;
};

template <class T>
class SharedBox final : public HostBox {
 public:
  explicit SharedBox(std::shared_ptr<T> object)
      : HostBox(&typeOf<std::remove_cv_t<T>>()), m_object(std::move(object)) {}
  void* get() const override { return const_cast<std::remove_cv_t<T>*>(m_object.get()); }
  std::shared_ptr<void> shared() const override {
    return std::const_pointer_cast<std::remove_cv_t<T>>(m_object);
  }

 private:
  std::shared_ptr<T> m_object;
};

// H is any weak handle whose get() gives a T* or null (engine::Ref<T>).
template <class T, class H>
class HandleBox final : public HostBox {
 public:
  explicit HandleBox(H handle) : HostBox(&typeOf<T>()), m_handle(std::move(handle)) {}
  void* get() const override { return const_cast<T*>(static_cast<const T*>(m_handle.get())); }

 private:
  H m_handle;
};

// Whether the userdata of a Box must be finalized to destroy what it holds.
template <class Box>
struct NeedsFinalizer : std::true_type {};

template <class T>
class ValueBox;
template <class T>
struct NeedsFinalizer<ValueBox<T>> : std::bool_constant<!std::is_trivially_destructible_v<T>> {};

template <class T>
class ValueBox final : public HostBox {
 public:
  template <class... A>
  explicit ValueBox(A&&... args) : HostBox(&typeOf<T>()), m_value(std::forward<A>(args)...) {}
  void* get() const override { return const_cast<T*>(&m_value); }

 private:
  T m_value;
};

}  // namespace harbor::script
