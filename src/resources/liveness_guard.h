#pragma once
// A lifetime guard for callbacks handed to other subsystems, like a scoped connection: the owner
// holds a LivenessGuard<Owner> member, wraps each callback with bind(), and a wrapped callback
// that runs after the owner is gone does nothing (a callback with a result gives the result's
// default). Main thread only, like the callbacks it wraps.

#include <memory>
#include <type_traits>
#include <utility>

namespace harbor {

template <class Owner>
class LivenessGuard {
 public:
  explicit LivenessGuard(Owner* owner) : m_token(std::make_shared<Owner*>(owner)) {}
  LivenessGuard(const LivenessGuard&) = delete;
  LivenessGuard& operator=(const LivenessGuard&) = delete;

  // Callbacks wrapped before this call do nothing from now on.
  void revoke() { m_token.reset(); }

  // fn(owner, args...) while the owner lives.
  template <class Fn>
  auto bind(Fn fn) const {
    return [weak = std::weak_ptr<Owner*>(m_token), fn = std::move(fn)](auto&&... args) mutable {
      using Result = decltype(fn(std::declval<Owner&>(), std::forward<decltype(args)>(args)...));
      auto token = weak.lock();
      if (!token) {
        if constexpr (std::is_void_v<Result>) return;
        else return Result{};
      }
      return fn(**token, std::forward<decltype(args)>(args)...);
    };
  }

 private:
  std::shared_ptr<Owner*> m_token;
};

}  // namespace harbor
