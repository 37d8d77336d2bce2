#pragma once
// The host callback types that take script functions through their registered delegate
// converter (delegate_manager.h): each wraps the script function of one fixed signature, calls
// it with its own arguments in the same order and returns its result unchanged. Bind registers
// the converters (delegates.cpp); a parameter of one of these types then accepts a Lua function.
// Main thread only.

#include <cstdint>
#include <functional>
#include <string>
#include <utility>

#include "platform/script/delegate_manager.h"
#include "platform/script/stack.h"
#include "platform/ui/element.h"
#include "platform/ui/event_dispatcher.h"

namespace harbor::scripthost {

// A callback that forwards to the function it was made from.
template <class Sig>
struct Forwarding;
template <class R, class... A>
struct Forwarding<R(A...)> {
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

}  // namespace harbor::scripthost

namespace harbor::script {

template <class T>
struct Stack<scripthost::Comparison<T>> : ConvertedCallback<scripthost::Comparison<T>> {};
template <>
struct Stack<scripthost::EventCallback1> : ConvertedCallback<scripthost::EventCallback1> {};
template <>
struct Stack<scripthost::EventCallback0> : ConvertedCallback<scripthost::EventCallback0> {};
template <>
struct Stack<scripthost::ListItemRenderer> : ConvertedCallback<scripthost::ListItemRenderer> {};
template <>
struct Stack<scripthost::ListItemProvider> : ConvertedCallback<scripthost::ListItemProvider> {};

}  // namespace harbor::script
