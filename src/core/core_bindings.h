#pragma once
// The core services offered to scripts: registers the bindings of the scheduler, the event buses
// and their pooled events, the pools and tuples, the worker threads, the byte codec, the server
// clock and logging into a domain. Called once per domain on the main thread, before the script
// entry runs. Also the conversions that other subsystems' bindings share: event handlers from
// script functions (same function, same handler) and boxed values (std::any) both ways.

#include <any>
#include <functional>
#include <typeindex>

#include "core/handler.h"
#include "platform/script/delegate.h"
#include "platform/script/domain.h"
#include "platform/script/stack.h"

namespace harbor {

void bindCoreServices(script::Domain& domain);

// A boxed value crossing to or from scripts (event data, scheduler parameters).
// To scripts: nil, booleans, integers, numbers and texts as themselves; a pinned script value as
// itself; host objects of the registered types; anything else as nil.
// From scripts: nil as empty, booleans as bool, integers as int (or int64_t when out of int's
// range), numbers as double, texts as std::string, any other value as a pinned script::LuaRef.
struct AnyValue {
  std::any value;
};

// Lets boxed values of type T (a bound host type held by shared_ptr or pointer) reach scripts.
void registerAnyPusher(std::type_index type, void (*push)(lua_State*, const std::any&));
template <class T>
void registerAnyType() {
  registerAnyPusher(typeid(std::shared_ptr<T>), [](lua_State* L, const std::any& v) {
    script::Stack<std::shared_ptr<T>>::push(L, std::any_cast<const std::shared_ptr<T>&>(v));
  });
  registerAnyPusher(typeid(T*), [](lua_State* L, const std::any& v) { script::push(L, std::any_cast<T*>(v)); });
}

void pushAny(lua_State* L, const std::any& value);
std::any toAny(lua_State* L, int index);

}  // namespace harbor

namespace harbor::script {

template <>
struct Stack<AnyValue> {
  static constexpr bool kObject = false;
  static const char* expected() { return "value"; }
  static bool is(lua_State*, int) { return true; }
  static AnyValue check(lua_State* L, int index) { return {toAny(L, index)}; }
  static void push(lua_State* L, const AnyValue& v) { pushAny(L, v.value); }
};

// A script function as a Handler whose identity is the function itself, so removing the handler
// a script added finds it again.
template <class R, class... A>
struct Stack<Handler<R(A...)>> {
  static constexpr bool kObject = false;
  static const char* expected() { return "function"; }
  static bool is(lua_State* L, int index) { return Stack<std::function<R(A...)>>::is(L, index); }
  static Handler<R(A...)> check(lua_State* L, int index) {
    auto callback = Stack<std::function<R(A...)>>::check(L, index);
    if (!callback) return {};
    auto identity = identityOf(callback);
    HandlerKey key = identity ? HandlerKey::of(identity->domain, identity->function) : HandlerKey::unique();
    return Handler<R(A...)>(std::move(callback), key);
  }
  static void push(lua_State* L, const Handler<R(A...)>& handler) {
    if (!handler) return lua_pushnil(L);
    Stack<std::function<R(A...)>>::push(L, [handler](A... args) -> R { return handler(std::forward<A>(args)...); });
  }
};

}  // namespace harbor::script
