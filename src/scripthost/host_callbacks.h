#pragma once
// The host callback types that take script functions through their registered delegate
// converter (delegate_manager.h): each wraps the script function of one fixed signature, calls
// it with its own arguments in the same order and returns its result unchanged. Bind registers
// the converters (delegates.cpp); a parameter of one of these types then accepts a Lua function.
// Main thread only.

#include <cstdint>
#include <functional>
#include <string>
#include <type_traits>
#include <utility>

#include "platform/script/delegate_manager.h"
#include "platform/script/stack.h"
#include "platform/ui/element.h"
#include "platform/ui/event_dispatcher.h"

namespace harbor::scripthost {

// The mark of the types below.
struct HostCallback {};

// A callback that forwards to the function it was made from.
template <class Sig>
struct Forwarding;
template <class R, class... A>
struct Forwarding<R(A...)> : HostCallback {
  std::function<R(A...)> fn;
  explicit operator bool() const { return static_cast<bool>(fn); }
  R operator()(A... args) const { return fn(std::forward<A>(args)...); }
};

// Ordering of two values: negative, zero or positive (sorting from scripts).
template <class T>
struct Comparison : Forwarding<int(T, T)> {};

// The UI package's event callback with its event context, and without arguments.
struct EventCallback1 : Forwarding<void(const ui::Event&)> {};
struct EventCallback0 : Forwarding<void()> {};
// The UI list's item renderer (index, item) and item provider (index -> item resource URL).
struct ListItemRenderer : Forwarding<void(int, ui::Element*)> {};
struct ListItemProvider : Forwarding<std::string(int)> {};

// The UI object factory's creators: of a component from its resource URL, of a component, and
// of a loader. Each gives the script value it made (a script object deriving from the kind),
// which the factory then takes over (ui_adapters.h).
struct ComponentUrlCreator : Forwarding<script::LuaRef(std::string)> {};
struct ComponentCreator : Forwarding<script::LuaRef()> {};
struct LoaderCreator : Forwarding<script::LuaRef()> {};

// The tween package's value setter and getter of a float, and its plain callback (tween.h takes
// them as std::function; these are their converted forms).
struct TweenFloatSetter : Forwarding<void(float)> {};
struct TweenFloatGetter : Forwarding<float()> {};
struct TweenCallback : Forwarding<void()> {};

}  // namespace harbor::scripthost

namespace harbor::script {

// Every host callback type above takes a script function through its registered converter.
template <class T>
struct Stack<T, std::enable_if_t<std::is_base_of_v<scripthost::HostCallback, T>>> : ConvertedCallback<T> {};

}  // namespace harbor::script
