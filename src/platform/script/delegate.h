#pragma once
// Converted callbacks: a Lua function handed to host code as a std::function of a fixed signature.
// The callback pins the function in the registry (released on the main thread when the last copy
// goes), survives collections, and two conversions of the same function have the same identity,
// so event buses can remove a handler by the function a script gave. A script error, a call off
// the main thread or a result of the wrong type throws ScriptError to the host caller, whose guard
// logs it; no Lua error ever unwinds through host frames.

#include <functional>
#include <optional>
#include <string>
#include <tuple>
#include <typeinfo>
#include <type_traits>
#include <utility>

#include <lua.hpp>

#include "platform/script/anchor.h"
#include "platform/script/binding.h"
#include "platform/script/domain.h"
#include "platform/script/script_error.h"
#include "platform/script/stack.h"

namespace harbor::script {

// What a converted callback stands for: one Lua function of one domain.
struct DelegateIdentity {
  const Anchor* domain = nullptr;
  const void* function = nullptr;
  friend bool operator==(const DelegateIdentity&, const DelegateIdentity&) = default;
};

namespace delegate_detail {

// Pushes one callback argument: host objects passed by reference stay references.
template <class A, class V>
void pushArgument(lua_State* L, V&& value) {
  if constexpr (std::is_lvalue_reference_v<A> && Stack<std::remove_cvref_t<A>>::kObject) {
    pushReference(L, value);
  } else {
    push(L, std::forward<V>(value));
  }
}

// Restores the stack however the call ends.
struct StackGuard {
  lua_State* L;
  int top;
  ~StackGuard() { lua_settop(L, top); }
};

}  // namespace delegate_detail

// A pinned Lua function and the protected call into it.
class LuaFunction {
 public:
  LuaFunction() = default;
  LuaFunction(lua_State* L, int index)
      : m_ref(stack_detail::anchorOf(L), L, index), m_identity(lua_topointer(L, index)) {}

  explicit operator bool() const { return static_cast<bool>(m_ref); }
  DelegateIdentity identity() const { return {m_ref.anchor().get(), m_identity}; }
  void push(lua_State* L) const { m_ref.push(L); }

  template <class R, class... A, class... V>
  R call(V&&... args) const {
    lua_State* L = m_ref.state();
    if (!L) throw ScriptError("Failed to call a script function: its domain is closed.");
    if (!m_ref.anchor()->onMainThread())
      throw ScriptError("Failed to call a script function: the interpreter is used off its main thread.");
    Domain& domain = Domain::from(L);
    Domain::HostSection host(domain);
    delegate_detail::StackGuard guard{L, lua_gettop(L)};
    m_ref.push(L);
    (delegate_detail::pushArgument<A>(L, std::forward<V>(args)), ...);
    std::string error;
    if (!domain.protectedCall(static_cast<int>(sizeof...(V)), std::is_void_v<R> ? 0 : 1, &error))
      throw ScriptError("Failed to call a script function: " + error);
    if constexpr (!std::is_void_v<R>) {
      using D = std::remove_cvref_t<R>;
      try {
        if constexpr (Stack<D>::kObject) {
          if constexpr (std::is_pointer_v<R>) return Stack<std::remove_pointer_t<D>>::checkPointer(L, -1, true);
          else return Stack<D>::check(L, -1);
        } else {
          return Stack<D>::check(L, -1);
        }
      } catch (const TypeMismatch& e) {
        throw ScriptError(std::string("Failed to call a script function: bad result (") + e.what() + ").");
      }
    }
  }

 private:
  LuaRef m_ref;
  const void* m_identity = nullptr;
};

// The target of a std::function made from a Lua function.
template <class Sig>
struct Delegate;
template <class R, class... A>
struct Delegate<R(A...)> {
  LuaFunction function;
  R operator()(A... args) const { return function.template call<R, A...>(std::forward<A>(args)...); }
};

// The identity of a callback converted from a Lua function; nullopt for host callbacks.
template <class R, class... A>
std::optional<DelegateIdentity> identityOf(const std::function<R(A...)>& callback) {
  if (auto* d = callback.template target<Delegate<R(A...)>>()) return d->function.identity();
  return std::nullopt;
}

// Converts the Lua function at `index` (nil gives an empty callback).
template <class Sig>
std::function<Sig> toCallback(lua_State* L, int index);

template <class R, class... A>
struct Stack<std::function<R(A...)>> {
  using Function = std::function<R(A...)>;
  static constexpr bool kObject = false;
  static const char* expected() { return "function"; }
  static bool is(lua_State* L, int index) {
    int type = lua_type(L, index);
    return type == LUA_TFUNCTION || type == LUA_TNIL || type == LUA_TNONE;
  }
  static Function check(lua_State* L, int index) {
    if (lua_isnoneornil(L, index)) return {};
    if (lua_type(L, index) != LUA_TFUNCTION) stack_detail::mismatch(L, index, expected());
    // A host callback handed back to the host is unwrapped.
    if (lua_tocfunction(L, index) == &binding_detail::trampoline && lua_getupvalue(L, index, 1)) {
      auto* host = static_cast<Record*>(luaL_testudata(L, -1, kMetatable));
      lua_pop(L, 1);
      if (host) return host->fn;
    }
    return Delegate<R(A...)>{LuaFunction(L, index)};
  }
  // A converted Lua function goes back as itself; a host callback becomes a Lua function that
  // owns a copy of it (freed by the collector).
  static void push(lua_State* L, const Function& callback) {
    if (!callback) return lua_pushnil(L);
    if (auto* d = callback.template target<Delegate<R(A...)>>()) {
      d->function.push(L);
      if (!lua_isnil(L, -1)) return;
      lua_pop(L, 1);
    }
    void* memory = lua_newuserdatauv(L, sizeof(Record), 0);
    auto* record = new (memory) Record(callback);
    if (luaL_newmetatable(L, kMetatable)) {
      lua_pushcfunction(L, [](lua_State* S) {
        static_cast<Record*>(lua_touserdata(S, 1))->~Record();
        return 0;
      });
      lua_setfield(L, -2, "__gc");
      lua_pushliteral(L, "protected");
      lua_setfield(L, -2, "__metatable");
    }
    lua_setmetatable(L, -2);
    record->name = "callback";
    lua_pushcclosure(L, &binding_detail::trampoline, 1);
  }

 private:
  using Record = typename binding_detail::MakeCallable<Function, R(A...)>::Type;
  static inline const char* const kMetatable = typeid(Function).name();
};

template <class Sig>
std::function<Sig> toCallback(lua_State* L, int index) {
  return Stack<std::function<Sig>>::check(L, index);
}

}  // namespace harbor::script
