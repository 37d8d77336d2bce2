#pragma once
// A callback that compares by identity, for event buses and other handler lists that must find
// "the same handler" again to remove it. Value type; copies share the callable and the identity.
//
// Identity (HandlerKey) is what equality looks at, never the callable itself:
//   - a member function on a target object: the object's address plus the member pointer;
//   - a free function: the function's address;
//   - an explicit key given by the caller (script delegates: the domain plus the address of the
//     interpreter's function object, stable while the delegate pins the function);
//   - any other callable: a fresh key per construction, so only copies of it compare equal.

#include <array>
#include <atomic>
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <type_traits>
#include <utility>

namespace harbor {

class HandlerKey {
 public:
  HandlerKey() = default;
  // The pair (owner, what) names a handler: e.g. target object and function.
  static HandlerKey of(const void* owner, const void* what) {
    HandlerKey k;
    k.m_owner = owner;
    k.m_kind = Kind::Explicit;
    k.m_code[0] = reinterpret_cast<std::uintptr_t>(what);
    return k;
  }
  template <class T, class M>
    requires std::is_member_function_pointer_v<M>
  static HandlerKey member(const T* target, M method) {
    static_assert(sizeof(M) <= sizeof(m_code), "member pointer does not fit the key");
    HandlerKey k;
    k.m_owner = target;
    k.m_kind = Kind::Member;
    std::memcpy(k.m_code.data(), &method, sizeof(M));
    return k;
  }
  template <class F>
    requires std::is_function_v<F>
  static HandlerKey function(F* fn) {
    HandlerKey k;
    k.m_kind = Kind::Function;
    k.m_code[0] = reinterpret_cast<std::uintptr_t>(fn);
    return k;
  }
  // A key equal to no other key made before or after.
  static HandlerKey unique() {
    static std::atomic<std::uintptr_t> next{1};
    HandlerKey k;
    k.m_kind = Kind::Unique;
    k.m_code[0] = next.fetch_add(1, std::memory_order_relaxed);
    return k;
  }

  const void* owner() const { return m_owner; }
  bool empty() const { return m_kind == Kind::None; }
  friend bool operator==(const HandlerKey&, const HandlerKey&) = default;

 private:
  enum class Kind : std::uint8_t { None, Explicit, Member, Function, Unique };
  const void* m_owner = nullptr;
  std::array<std::uintptr_t, 2> m_code{};
  Kind m_kind = Kind::None;
};

template <class Sig>
class Handler;

template <class R, class... Args>
class Handler<R(Args...)> {
 public:
  using Function = std::function<R(Args...)>;

  Handler() = default;
  Handler(Function fn, HandlerKey key)
      : m_fn(fn ? std::make_shared<const Function>(std::move(fn)) : nullptr), m_key(key) {}
  // Free function: identity is the function's address.
  Handler(R (*fn)(Args...)) : Handler(Function(fn), fn ? HandlerKey::function(fn) : HandlerKey()) {}
  // Any other callable: identity is fresh, shared only by copies of this handler.
  template <class F>
    requires(!std::is_same_v<std::decay_t<F>, Handler> && !std::is_pointer_v<std::decay_t<F>> &&
             !std::is_same_v<std::decay_t<F>, std::nullptr_t> && std::is_invocable_r_v<R, F&, Args...>)
  Handler(F&& fn) : Handler(Function(std::forward<F>(fn)), HandlerKey::unique()) {}

  // A member function on a target object; the target must outlive the registration.
  template <class T>
  static Handler member(T* target, R (T::*method)(Args...)) {
    return Handler([target, method](Args... args) -> R { return (target->*method)(std::forward<Args>(args)...); },
                   HandlerKey::member(target, method));
  }
  template <class T>
  static Handler member(const T* target, R (T::*method)(Args...) const) {
    return Handler([target, method](Args... args) -> R { return (target->*method)(std::forward<Args>(args)...); },
                   HandlerKey::member(target, method));
  }

  // An empty handler throws std::bad_function_call, as calling a null delegate fails.
  R operator()(Args... args) const {
    if (!m_fn) [[unlikely]] throw std::bad_function_call();
    return (*m_fn)(std::forward<Args>(args)...);
  }
  explicit operator bool() const { return m_fn != nullptr; }
  const HandlerKey& key() const { return m_key; }

  // Same identity: same function on the same target, or the same explicit key.
  friend bool operator==(const Handler& a, const Handler& b) { return a.m_key == b.m_key; }

 private:
  std::shared_ptr<const Function> m_fn;
  HandlerKey m_key;
};

}  // namespace harbor
