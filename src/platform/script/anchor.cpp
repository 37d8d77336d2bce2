/*
 * Pins Lua values in the registry until the last copy of a reference goes. A release off the main
 * thread only queues the number, because the Lua state is not touched there; a later drain frees
 * it.
 */
#include "platform/script/anchor.h"

#include <lua.hpp>

namespace harbor::script {

void Anchor::release(int ref) {
  if (ref == LUA_NOREF || ref == LUA_REFNIL) return;
  if (onMainThread()) {
    if (m_state) luaL_unref(m_state, LUA_REGISTRYINDEX, ref);
    return;
  }
  std::lock_guard lock(m_mutex);
  m_pending.push_back(ref);
  m_hasPending.store(true, std::memory_order_release);
}

void Anchor::drainSlow() {
  std::vector<int> pending;
  {
    std::lock_guard lock(m_mutex);
    pending.swap(m_pending);
    // Cleared under the same lock as the swap, so a release queued afterwards sets it again and is
    // not missed.
    m_hasPending.store(false, std::memory_order_release);
  }
  if (!m_state) return;
  for (int ref : pending) luaL_unref(m_state, LUA_REGISTRYINDEX, ref);
}

LuaRef::LuaRef(std::shared_ptr<Anchor> anchor, lua_State* L, int index) {
  lua_pushvalue(L, index);
  // luaL_ref pops the pushed copy, leaving the stack as it was.
  int ref = luaL_ref(L, LUA_REGISTRYINDEX);
  m_slot = std::make_shared<Slot>(std::move(anchor), ref);
}

void LuaRef::push(lua_State* L) const {
  if (!m_slot || !m_slot->anchor->state()) {
    lua_pushnil(L);
    return;
  }
  lua_rawgeti(L, LUA_REGISTRYINDEX, m_slot->ref);
}

const std::shared_ptr<Anchor>& LuaRef::anchor() const {
  static const std::shared_ptr<Anchor> none;
  return m_slot ? m_slot->anchor : none;
}

int LuaRef::ref() const { return m_slot ? m_slot->ref : LUA_NOREF; }

}  // namespace harbor::script
