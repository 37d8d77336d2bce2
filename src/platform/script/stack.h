#pragma once
// Conversions between C++ values and the Lua stack, used by the binding templates, the converted
// callbacks and the host proxies. Stack<T>::check never raises a Lua error: a mismatch throws
// TypeMismatch (a C++ exception), which the caller turns into a Lua error or a ScriptError, so
// checks are safe both inside and outside a Lua call. Main thread only.
//
//   bool, integers, float, double     booleans and numbers; integers must be exact and in range
//   std::string, std::string_view      strings only (no number coercion)
//   std::optional<T>                   nil or T
//   std::vector<T>                     a sequence table
//   std::function<R(A...)>             a Lua function (converted, see delegate.h) or nil
//   LuaRef                             any value, pinned in the registry
//   bound class T (T, T&, T*, shared_ptr<T>)   a host object; a script object deriving from T
//                                      stands for its host proxy

#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <map>
#include <type_traits>
#include <unordered_map>
#include <utility>
#include <vector>

#include <lua.hpp>

#include "platform/engine/object.h"
#include "platform/engine/ref.h"
#include "platform/script/anchor.h"
#include "platform/script/host_object.h"
#include "platform/script/instance.h"

namespace harbor::script {

// A value of the wrong kind: "integer expected, got boolean".
class TypeMismatch : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

namespace stack_detail {

// Registry keys (their addresses are the keys).
inline char kBoxMarker = 0;  // field of every host metatable
inline char kHostKey = 0;  // field of a script object: the userdata of its host proxy
inline char kWeakInstances = 0;  // registry: proxy address -> script object (weak values)

[[noreturn]] void mismatch(lua_State* L, int index, std::string_view expected);
// What a value is, for messages: "boolean", "XBuffer", "script object 'Hero'".
std::string describe(lua_State* L, int index);

// The HostBox of the userdata at `index` (or of the host proxy of a script object), else null.
HostBox* toBox(lua_State* L, int index);
// The object at `index` as `want`; null when the value is nil and `nullable`. Throws TypeMismatch
// for the wrong kind and for an object that is gone.
void* toObject(lua_State* L, int index, const TypeInfo* want, bool nullable);
// Pushes a new userdata holding a Box built from `args`, with the metatable of `type`.
template <class Box, class... A>
void pushBox(lua_State* L, const TypeInfo* type, A&&... args);

std::shared_ptr<Anchor> anchorOf(lua_State* L);
// Pins the script object of a script-owned proxy into the deleter of a shared pointer.
LuaRef pinInstance(lua_State* L, const ScriptInstance* instance);

void pushMetatable(lua_State* L, const TypeInfo* type);
// The address of the metatable of `type` in the domain of L, or null when it is not bound there.
// Stable for the life of the domain (the registry holds the table, and Lua does not move it).
const void* metatableOf(lua_State* L, const TypeInfo* type);

// The object at `index` when it is a full userdata with the very metatable of `type` (which only
// the binding sets, so the userdata holds a HostBox of `type`) and is not gone; else null. One
// identity check, no classification: a derived type, a script object or anything else gives
// null and is left to the general checks. `metatable` caches metatableOf(L, type).
inline void* exactObject(lua_State* L, int index, const TypeInfo* type, const void*& metatable) {
  if (lua_type(L, index) != LUA_TUSERDATA || !lua_getmetatable(L, index)) return nullptr;
  if (!metatable) metatable = metatableOf(L, type);
  const bool same = lua_topointer(L, -1) == metatable;
  lua_pop(L, 1);
  return same ? static_cast<HostBox*>(lua_touserdata(L, index))->get() : nullptr;
}

template <class Box, class... A>
void pushBox(lua_State* L, const TypeInfo* type, A&&... args) {
  if constexpr (NeedsFinalizer<Box>::value) {
    if (type->trivialValue)
      throw std::logic_error("Failed to push '" + type->name + "': its values are boxed as copies only.");
  }
  pushMetatable(L, type);  // throws when the type is not bound in this domain
  void* memory = lua_newuserdatauv(L, sizeof(Box), 0);
  // stack: ..., metatable, userdata (top)
  try {
    new (memory) Box(std::forward<A>(args)...);
  } catch (...) {
    lua_pop(L, 2);
    throw;
  }
  lua_rotate(L, -2, 1);
  lua_setmetatable(L, -2);
  // stack: ..., userdata (top)
}

template <class T>
constexpr bool isInteger = std::is_integral_v<T> && !std::is_same_v<T, bool>;

template <class T>
bool pushProxy(lua_State* L, const T* object) {
  if constexpr (std::is_polymorphic_v<T>) {
    if (auto* instance = dynamic_cast<const ScriptInstance*>(object)) return instance->pushInstance(L);
  }
  return false;
}

}  // namespace stack_detail

// Primary template: a bound host class.
template <class T, class = void>
struct Stack {
  static constexpr bool kObject = true;
  static const char* expected() { return typeOf<T>().name.c_str(); }
  static bool is(lua_State* L, int index) {
    HostBox* box = stack_detail::toBox(L, index);
    return box && box->get() && castTo(box->get(), box->type(), &typeOf<T>());
  }
  static T* checkPointer(lua_State* L, int index, bool nullable) {
    return static_cast<T*>(stack_detail::toObject(L, index, &typeOf<T>(), nullable));
  }
  static T check(lua_State* L, int index) { return *checkPointer(L, index, false); }
  // A copy: immutable value types and host records handed out by value.
  static void push(lua_State* L, T value) {
    if (typeOf<T>().isValue) {
      stack_detail::pushBox<ValueBox<T>>(L, &typeOf<T>(), std::move(value));
    } else {
      stack_detail::pushBox<SharedBox<T>>(L, &typeOf<T>(), std::make_shared<T>(std::move(value)));
    }
  }
  // Value types are always handed out as copies.
  static void pushPointer(lua_State* L, T* object) {
    if (!object) return lua_pushnil(L);
    if constexpr (std::is_copy_constructible_v<T>) {
      if (typeOf<T>().isValue) return push(L, *object);
    }
    if (stack_detail::pushProxy(L, object)) return;
    // Engine objects are held weakly, so a destroyed one reads as gone instead of dangling.
    if constexpr (std::is_base_of_v<engine::Object, T>) {
      stack_detail::pushBox<HandleBox<T, engine::Ref<T>>>(L, &typeOf<T>(), engine::Ref<T>(object));
    } else {
      stack_detail::pushBox<RawBox<T>>(L, &typeOf<T>(), object);
    }
  }
};

template <class T>
struct Stack<engine::Ref<T>> {
  static constexpr bool kObject = false;
  static const char* expected() { return typeOf<T>().name.c_str(); }
  static bool is(lua_State* L, int index) { return lua_isnoneornil(L, index) || Stack<T>::is(L, index); }
  // nil and destroyed objects give an empty handle.
  static engine::Ref<T> check(lua_State* L, int index) {
    if (lua_isnoneornil(L, index)) return {};
    HostBox* box = stack_detail::toBox(L, index);
    if (box && !box->get()) return {};
    return engine::Ref<T>(Stack<T>::checkPointer(L, index, false));
  }
  static void push(lua_State* L, const engine::Ref<T>& ref) { Stack<T>::pushPointer(L, ref.get()); }
};

template <class K, class V>
struct Stack<std::pair<K, V>> {
  static constexpr bool kObject = false;
  static const char* expected() { return "table"; }
  static bool is(lua_State* L, int index) { return lua_type(L, index) == LUA_TTABLE; }
  // { Key = k, Value = v }
  static std::pair<K, V> check(lua_State* L, int index) {
    if (!is(L, index)) mismatch(L, index);
    index = lua_absindex(L, index);
    lua_getfield(L, index, "Key");
    lua_getfield(L, index, "Value");
    // stack: ..., key, value (top)
    struct Pop {
      lua_State* L;
      ~Pop() { lua_pop(L, 2); }
    } pop{L};
    return {Stack<K>::check(L, -2), Stack<V>::check(L, -1)};
  }
  static void push(lua_State* L, const std::pair<K, V>& pair) {
    lua_createtable(L, 0, 2);
    Stack<K>::push(L, pair.first);
    lua_setfield(L, -2, "Key");
    Stack<V>::push(L, pair.second);
    lua_setfield(L, -2, "Value");
  }

 private:
  [[noreturn]] static void mismatch(lua_State* L, int index) { stack_detail::mismatch(L, index, expected()); }
};

template <>
struct Stack<bool> {
  static constexpr bool kObject = false;
  static const char* expected() { return "boolean"; }
  static bool is(lua_State* L, int index) { return lua_type(L, index) == LUA_TBOOLEAN; }
  static bool check(lua_State* L, int index) {
    if (!is(L, index)) stack_detail::mismatch(L, index, expected());
    return lua_toboolean(L, index) != 0;
  }
  static void push(lua_State* L, bool v) { lua_pushboolean(L, v); }
};

template <class T>
struct Stack<T, std::enable_if_t<stack_detail::isInteger<T>>> {
  static constexpr bool kObject = false;
  static const char* expected() { return "integer"; }
  static bool read(lua_State* L, int index, T& out) {
    int isNumber = 0;
    if (lua_type(L, index) != LUA_TNUMBER) return false;
    lua_Integer v = lua_tointegerx(L, index, &isNumber);  // exact floats convert, others fail
    if (!isNumber) return false;
    if constexpr (std::is_signed_v<T>) {
      if (v < static_cast<lua_Integer>(std::numeric_limits<T>::min()) ||
          v > static_cast<lua_Integer>(std::numeric_limits<T>::max()))
        return false;
    } else {
      if (v < 0) return false;
      if constexpr (sizeof(T) < sizeof(lua_Integer)) {
        if (v > static_cast<lua_Integer>(std::numeric_limits<T>::max())) return false;
      }
    }
    out = static_cast<T>(v);
    return true;
  }
  static bool is(lua_State* L, int index) {
    T v;
    return read(L, index, v);
  }
  static T check(lua_State* L, int index) {
    T v{};
    if (!read(L, index, v)) {
      if (lua_type(L, index) == LUA_TNUMBER)
        stack_detail::mismatch(L, index, sizeof(T) >= 8 ? "64-bit integer" : "integer in range");
      stack_detail::mismatch(L, index, expected());
    }
    return v;
  }
  static void push(lua_State* L, T v) { lua_pushinteger(L, static_cast<lua_Integer>(v)); }
};

template <class T>
struct Stack<T, std::enable_if_t<std::is_floating_point_v<T>>> {
  static constexpr bool kObject = false;
  static const char* expected() { return "number"; }
  static bool is(lua_State* L, int index) { return lua_type(L, index) == LUA_TNUMBER; }
  static T check(lua_State* L, int index) {
    if (!is(L, index)) stack_detail::mismatch(L, index, expected());
    return static_cast<T>(lua_tonumber(L, index));
  }
  static void push(lua_State* L, T v) { lua_pushnumber(L, static_cast<lua_Number>(v)); }
};

template <>
struct Stack<std::string_view> {
  static constexpr bool kObject = false;
  static const char* expected() { return "string"; }
  static bool is(lua_State* L, int index) { return lua_type(L, index) == LUA_TSTRING; }
  // Valid while the string stays on the stack (the whole of a bound call).
  static std::string_view check(lua_State* L, int index) {
    if (!is(L, index)) stack_detail::mismatch(L, index, expected());
    size_t size = 0;
    const char* data = lua_tolstring(L, index, &size);
    return {data, size};
  }
  static void push(lua_State* L, std::string_view v) { lua_pushlstring(L, v.data(), v.size()); }
};

template <>
struct Stack<std::string> {
  static constexpr bool kObject = false;
  static const char* expected() { return "string"; }
  static bool is(lua_State* L, int index) { return lua_type(L, index) == LUA_TSTRING; }
  static std::string check(lua_State* L, int index) {
    return std::string(Stack<std::string_view>::check(L, index));
  }
  static void push(lua_State* L, const std::string& v) { lua_pushlstring(L, v.data(), v.size()); }
};

template <>
struct Stack<const char*> {
  static constexpr bool kObject = false;
  static const char* expected() { return "string"; }
  static bool is(lua_State* L, int index) { return lua_type(L, index) == LUA_TSTRING; }
  static const char* check(lua_State* L, int index) {
    if (!is(L, index)) stack_detail::mismatch(L, index, expected());
    return lua_tostring(L, index);
  }
  static void push(lua_State* L, const char* v) {
    if (v) lua_pushstring(L, v);
    else lua_pushnil(L);
  }
};

template <>
struct Stack<LuaRef> {
  static constexpr bool kObject = false;
  static const char* expected() { return "value"; }
  static bool is(lua_State*, int) { return true; }
  // nil gives an empty reference.
  static LuaRef check(lua_State* L, int index) {
    if (lua_isnoneornil(L, index)) return {};
    return LuaRef(stack_detail::anchorOf(L), L, index);
  }
  static void push(lua_State* L, const LuaRef& v) { v.push(L); }
};

template <class T>
struct Stack<std::optional<T>> {
  static constexpr bool kObject = false;
  static const char* expected() { return Stack<T>::expected(); }
  static bool is(lua_State* L, int index) { return lua_isnoneornil(L, index) || Stack<T>::is(L, index); }
  static std::optional<T> check(lua_State* L, int index) {
    if (lua_isnoneornil(L, index)) return std::nullopt;
    return Stack<T>::check(L, index);
  }
  static void push(lua_State* L, const std::optional<T>& v) {
    if (v) Stack<T>::push(L, *v);
    else lua_pushnil(L);
  }
};

template <class T>
struct Stack<std::shared_ptr<T>> {
  static constexpr bool kObject = false;
  static const char* expected() { return typeOf<std::remove_cv_t<T>>().name.c_str(); }
  static bool is(lua_State* L, int index) {
    return lua_isnoneornil(L, index) || Stack<std::remove_cv_t<T>>::is(L, index);
  }
  // Shares the object with the box that holds it; a script object's proxy is pinned while the
  // host holds the pointer. An object Lua does not own is refused: the host must not own it twice.
  static std::shared_ptr<T> check(lua_State* L, int index) {
    using U = std::remove_cv_t<T>;
    if (lua_isnoneornil(L, index)) return nullptr;
    U* object = Stack<U>::checkPointer(L, index, false);
    HostBox* box = stack_detail::toBox(L, index);
    std::shared_ptr<void> owner = box->shared();
    if (!owner) stack_detail::mismatch(L, index, "shared host object");
    if constexpr (std::is_polymorphic_v<U>) {
      auto* instance = dynamic_cast<const ScriptInstance*>(object);
      if (instance && instance->ownership() == Ownership::Script) {
        LuaRef pin = stack_detail::pinInstance(L, instance);
        return std::shared_ptr<T>(object, [owner, pin](T*) {});
      }
    }
    return std::shared_ptr<T>(owner, object);
  }
  static void push(lua_State* L, const std::shared_ptr<T>& v) {
    using U = std::remove_cv_t<T>;
    if (!v) return lua_pushnil(L);
    if constexpr (std::is_copy_constructible_v<U>) {
      if (typeOf<U>().isValue) return Stack<U>::push(L, *v);  // value types are copies
    }
    if (stack_detail::pushProxy<U>(L, v.get())) return;
    stack_detail::pushBox<SharedBox<T>>(L, &typeOf<U>(), v);
  }
};

template <class T>
struct Stack<std::vector<T>> {
  static constexpr bool kObject = false;
  static const char* expected() { return "table"; }
  static bool is(lua_State* L, int index) { return lua_type(L, index) == LUA_TTABLE; }
  static std::vector<T> check(lua_State* L, int index) {
    if (!is(L, index)) stack_detail::mismatch(L, index, expected());
    index = lua_absindex(L, index);
    lua_Integer n = static_cast<lua_Integer>(lua_rawlen(L, index));
    std::vector<T> out;
    out.reserve(static_cast<size_t>(n > 0 ? n : 0));
    for (lua_Integer i = 1; i <= n; ++i) {
      lua_rawgeti(L, index, i);
      try {
        out.push_back(Stack<T>::check(L, -1));
      } catch (...) {
        lua_pop(L, 1);
        throw;
      }
      lua_pop(L, 1);
    }
    return out;
  }
  static void push(lua_State* L, const std::vector<T>& v) {
    lua_createtable(L, static_cast<int>(v.size()), 0);
    lua_Integer i = 0;
    for (const auto& item : v) {
      Stack<T>::push(L, item);
      lua_rawseti(L, -2, ++i);
    }
  }
};

// Maps: a table of key = value.
template <class M>
struct MapStack {
  using K = typename M::key_type;
  using V = typename M::mapped_type;
  static constexpr bool kObject = false;
  static const char* expected() { return "table"; }
  static bool is(lua_State* L, int index) { return lua_type(L, index) == LUA_TTABLE; }
  static M check(lua_State* L, int index) {
    if (!is(L, index)) stack_detail::mismatch(L, index, expected());
    index = lua_absindex(L, index);
    M out;
    lua_pushnil(L);
    while (lua_next(L, index)) {
      try {
        out.emplace(Stack<K>::check(L, -2), Stack<V>::check(L, -1));
      } catch (...) {
        lua_pop(L, 2);
        throw;
      }
      lua_pop(L, 1);
    }
    return out;
  }
  static void push(lua_State* L, const M& map) {
    lua_createtable(L, 0, static_cast<int>(map.size()));
    for (const auto& [key, value] : map) {
      Stack<K>::push(L, key);
      Stack<V>::push(L, value);
      lua_rawset(L, -3);
    }
  }
};
template <class K, class V>
struct Stack<std::map<K, V>> : MapStack<std::map<K, V>> {};
template <class K, class V>
struct Stack<std::unordered_map<K, V>> : MapStack<std::unordered_map<K, V>> {};

// How a declared parameter type P is read: bound classes by reference into their box (P may be
// T, const T&, T&, T* or const T*), everything else by value through Stack.
template <class P, class = void>
struct Param {
  using Base = std::remove_cvref_t<P>;
  static constexpr bool kRef = Stack<Base>::kObject;
  // Read straight from the box when the value is exactly a Base (stack_detail::exactObject).
  static constexpr bool kBoxed = kRef;
  using Held = std::conditional_t<kRef, Base*, Base>;
  static const char* expected() { return Stack<Base>::expected(); }
  static bool is(lua_State* L, int index) { return Stack<Base>::is(L, index); }
  static Held check(lua_State* L, int index) {
    if constexpr (kRef) return Stack<Base>::checkPointer(L, index, false);
    else return Stack<Base>::check(L, index);
  }
  static decltype(auto) get(Held& held) {
    if constexpr (kRef) return static_cast<P>(*held);
    else return static_cast<P&&>(held);
  }
};

template <class P>
struct Param<P*, std::enable_if_t<std::is_class_v<P>>> {
  using Base = std::remove_cv_t<P>;
  static constexpr bool kBoxed = true;
  using Held = Base*;
  static const char* expected() { return Stack<Base>::expected(); }
  static bool is(lua_State* L, int index) { return lua_isnoneornil(L, index) || Stack<Base>::is(L, index); }
  static Held check(lua_State* L, int index) { return Stack<Base>::checkPointer(L, index, true); }
  static P* get(Held& held) { return held; }
};

template <>
struct Param<const char*> {
  using Held = const char*;
  static const char* expected() { return "string"; }
  static bool is(lua_State* L, int index) { return Stack<const char*>::is(L, index); }
  static Held check(lua_State* L, int index) { return Stack<const char*>::check(L, index); }
  static const char* get(Held& held) { return held; }
};

// Pushes a result of declared type R.
template <class R>
void push(lua_State* L, R&& value) {
  using D = std::remove_cvref_t<R>;
  if constexpr (std::is_pointer_v<D> && std::is_class_v<std::remove_pointer_t<D>>) {
    Stack<std::remove_cv_t<std::remove_pointer_t<D>>>::pushPointer(
        L, const_cast<std::remove_cv_t<std::remove_pointer_t<D>>*>(value));
  } else if constexpr (std::is_pointer_v<D> && !std::is_same_v<D, const char*> &&
                       !std::is_same_v<D, char*>) {
    static_assert(!sizeof(D), "pointers to non-class types cannot be handed to scripts");
  } else if constexpr (std::is_same_v<D, char*>) {
    Stack<const char*>::push(L, value);
  } else {
    Stack<D>::push(L, std::forward<R>(value));
  }
}

// Pushes a host object that the host keeps alive (a reference result).
template <class T>
void pushReference(lua_State* L, T& object) {
  using D = std::remove_cv_t<T>;
  if constexpr (Stack<D>::kObject) Stack<D>::pushPointer(L, const_cast<D*>(&object));
  else Stack<D>::push(L, object);
}

}  // namespace harbor::script
