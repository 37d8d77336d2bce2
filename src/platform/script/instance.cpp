/*
 * Links a C++ proxy to its script table, by a strong reference when the host owns the proxy and by
 * a weak table entry otherwise, so pushInstance can find it again.
 */
#include "platform/script/instance.h"

#include <lua.hpp>

#include "platform/script/stack.h"

namespace harbor::script {

namespace {

// registry[kWeakInstances]: proxy address -> script object, with weak values.
void pushWeakInstances(lua_State* L) {
  if (lua_rawgetp(L, LUA_REGISTRYINDEX, &stack_detail::kWeakInstances) == LUA_TTABLE) return;
  lua_pop(L, 1);
  lua_newtable(L);
  lua_createtable(L, 0, 1);
  lua_pushliteral(L, "v");
  lua_setfield(L, -2, "__mode");
  lua_setmetatable(L, -2);
  lua_pushvalue(L, -1);
  lua_rawsetp(L, LUA_REGISTRYINDEX, &stack_detail::kWeakInstances);
}

}  // namespace

void ScriptInstance::link(lua_State* L, int index, Ownership ownership) {
  // Made absolute because pushWeakInstances pushes a table: -1 would then name that table, not the
  // script object.
  index = lua_absindex(L, index);
  m_anchor = stack_detail::anchorOf(L);
  m_ownership = ownership;
  if (ownership == Ownership::Engine) {
    m_strong = LuaRef(m_anchor, L, index);
    return;
  }
  // A strong entry would pin the script object, which owns this proxy, so neither would be freed.
  pushWeakInstances(L);
  lua_pushvalue(L, index);
  lua_rawsetp(L, -2, this);
  lua_pop(L, 1);
}

bool ScriptInstance::linked() const { return m_anchor && m_anchor->state(); }

bool ScriptInstance::pushInstance(lua_State* L) const {
  if (!linked()) return false;
  if (m_ownership == Ownership::Engine) {
    m_strong.push(L);
  } else {
    pushWeakInstances(L);
    lua_rawgetp(L, -1, this);
    lua_remove(L, -2);
  }
  // Nil under Script ownership means the collector cleared the weak entry.
  if (lua_isnil(L, -1)) {
    lua_pop(L, 1);
    return false;
  }
  return true;
}

void setHostObject(lua_State* L, int objectIndex) {
  objectIndex = lua_absindex(L, objectIndex);
  // The raw set bypasses any __newindex of the script class.
  lua_rawsetp(L, objectIndex, &stack_detail::kHostKey);
}

}  // namespace harbor::script
