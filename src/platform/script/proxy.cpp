#include "platform/script/proxy.h"

#include <vector>

namespace harbor::script {

ScriptProxy::~ScriptProxy() {
  if (!anchor()) return;
  for (int ref : m_refs) anchor()->release(ref);
}

bool ScriptProxy::scriptPresent() const {
  lua_State* L = anchor() ? anchor()->state() : nullptr;
  if (!L) return false;
  if (!anchor()->onMainThread()) return true;  // invoke refuses the call with its error
  if (!pushInstance(L)) return false;
  lua_pop(L, 1);
  return true;
}

void ScriptProxy::forget(Method& method) {
  if (method.ref != LUA_NOREF) {
    std::erase(m_refs, method.ref);
    if (anchor()) anchor()->release(method.ref);
  }
  method.ref = LUA_NOREF;
  method.got = false;
}

bool ScriptProxy::find(Method& method, const char* name, int params) {
  if (method.got) return method.ref != LUA_NOREF;
  lua_State* L = anchor() ? anchor()->state() : nullptr;
  if (!L || !anchor()->onMainThread()) return false;  // not remembered: the next call tries again
  int top = lua_gettop(L);
  method.got = true;
  if (pushInstance(L)) {
    // Through the class chain only: a host method found through the proxy is not an override.
    if (lua_getmetatable(L, -1) && lua_getfield(L, -1, name) == LUA_TFUNCTION && !lua_iscfunction(L, -1)) {
      lua_Debug info;
      lua_pushvalue(L, -1);
      lua_getinfo(L, ">u", &info);
      if (params == kAnyCount || info.isvararg || info.nparams == params + 1) {
        method.ref = luaL_ref(L, LUA_REGISTRYINDEX);
        m_refs.push_back(method.ref);
      }
    }
  }
  lua_settop(L, top);
  return method.ref != LUA_NOREF;
}

}  // namespace harbor::script
