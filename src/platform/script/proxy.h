#pragma once
// Host proxies for script classes that derive from a host type. A proxy derives from the host
// type and from ScriptProxy, and overrides each virtual operation with one line:
//
//   int Read(Bytes& b, int offset) override {
//     return forward<int>(m_read, "Read", 2, [&] { return BaseMessage::Read(b, offset); }, b, offset);
//   }
//
// The script method is looked up once per proxy and operation (by name and parameter count,
// script methods only, inherited ones included) and remembered, found or missing. A guarded
// operation sets its in-call flag around the script call, so the script's call of the base
// operation comes back into the proxy and runs the host's own code; the flag is cleared on every
// exit, also when the script raises an error, which then reaches the host caller as ScriptError.
// A proxy whose script object is gone (collected, or its domain closed) runs the fallback.
// Main thread only.

#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include <lua.hpp>

#include "platform/script/delegate.h"
#include "platform/script/domain.h"
#include "platform/script/instance.h"
#include "platform/script/script_error.h"
#include "platform/script/stack.h"

namespace harbor::script {

class ScriptProxy : public ScriptInstance {
 public:
  ~ScriptProxy() override;

 protected:
  struct Method {
    int ref = LUA_NOREF;  // the script function, once found
    bool got = false;     // looked up already
    bool called = false;  // in-call flag of a guarded operation
  };

  // Looks `name` up once; true when the script class defines it with `params` parameters
  // besides self (or with a variable count), or with any count when params is kAnyCount.
  bool find(Method& method, const char* name, int params);
  static constexpr int kAnyCount = -1;
  // Drops what find remembered (not the in-call flag): the next find looks the name up again,
  // for operations looked up at every call.
  void forget(Method& method);

  // Whether the script object is still there: linked, not collected, its domain open. Without
  // it every forwarded operation runs its fallback and the script is not called.
  bool scriptPresent() const;

  // Calls the script method (found) on the script object. Throws ScriptError on a script error
  // or a result of the wrong type.
  template <class R, class... A, class... V>
  R invoke(Method& method, const char* name, V&&... args);

  // Guarded forwarding: the script's method unless missing or already running, else fallback().
  template <class R, class F, class... V>
  R forward(Method& method, const char* name, int params, F&& fallback, V&&... args) {
    if (!find(method, name, params) || method.called || !scriptPresent()) return fallback();
    struct Reset {
      bool& flag;
      ~Reset() { flag = false; }
    } reset{method.called};
    method.called = true;
    return invoke<R>(method, name, std::forward<V>(args)...);
  }

  // Unguarded forwarding: re-entry calls the script again.
  template <class R, class F, class... V>
  R forwardUnguarded(Method& method, const char* name, int params, F&& fallback, V&&... args) {
    if (!find(method, name, params) || !scriptPresent()) return fallback();
    return invoke<R>(method, name, std::forward<V>(args)...);
  }

 private:
  std::vector<int> m_refs;  // released with the proxy
};

template <class R, class... A, class... V>
R ScriptProxy::invoke(Method& method, const char* name, V&&... args) {
  lua_State* L = anchor() ? anchor()->state() : nullptr;
  if (!L) throw ScriptError(std::string("Failed to call script method '") + name + "': its domain is closed.");
  if (!anchor()->onMainThread())
    throw ScriptError(std::string("Failed to call script method '") + name +
                      "': the interpreter is used off its main thread.");
  Domain& domain = Domain::from(L);
  Domain::HostSection host(domain);
  delegate_detail::StackGuard guard{L, lua_gettop(L)};
  lua_rawgeti(L, LUA_REGISTRYINDEX, method.ref);
  if (!pushInstance(L))
    throw ScriptError(std::string("Failed to call script method '") + name + "': the script object is gone.");
  (delegate_detail::pushArgument<V>(L, std::forward<V>(args)), ...);
  std::string error;
  if (!domain.protectedCall(static_cast<int>(sizeof...(V)) + 1, std::is_void_v<R> ? 0 : 1, &error))
    throw ScriptError(std::string("Failed to call script method '") + name + "': " + error);
  if constexpr (!std::is_void_v<R>) {
    try {
      return Stack<std::remove_cvref_t<R>>::check(L, -1);
    } catch (const TypeMismatch& e) {
      throw ScriptError(std::string("Failed to call script method '") + name + "': bad result (" + e.what() + ").");
    }
  }
}

// Registers Proxy (deriving from Base and ScriptProxy, default-constructible) as the adapter
// through which script classes derive from Base. Script-owned: the script object owns the proxy.
template <class Base, class Proxy>
void registerAdapter(Domain& domain) {
  static_assert(std::is_base_of_v<Base, Proxy> && std::is_base_of_v<ScriptProxy, Proxy>);
  domain.registerAdapter(&typeOf<Base>(), [](lua_State* L, int object) {
    auto proxy = std::make_shared<Proxy>();
    proxy->link(L, object, Ownership::Script);
    stack_detail::pushBox<SharedBox<Base>>(L, &typeOf<Base>(), std::shared_ptr<Base>(proxy));
  });
}

}  // namespace harbor::script
