#include "platform/script/call_budget.h"

#include <charconv>

#include <lua.hpp>

#include "platform/script/domain.h"

namespace harbor::script {

CallBudget::CallBudget(double seconds) : m_seconds(seconds > 0 ? seconds : 0) {
  if (m_seconds == 0) return;
  m_length = std::chrono::duration_cast<std::chrono::steady_clock::duration>(std::chrono::duration<double>(m_seconds));
  char number[32];
  auto [end, ec] = std::to_chars(number, number + sizeof number, m_seconds);  // not locale-bound
  m_message = "script call exceeded its time budget of " + std::string(number, end) + " s";
}

void CallBudget::attach(lua_State* main) {
  m_main = main;
  if (m_seconds > 0) lua_sethook(main, &CallBudget::hook, LUA_MASKCOUNT, kStride);
}

void CallBudget::hook(lua_State* L, lua_Debug*) { Domain::from(L).budget().check(L); }

void CallBudget::check(lua_State* L) {
  if (m_depth == 0) {  // Lua run by the host outside a call (binding set-up)
    if (lua_gethookcount(L) != kStride) lua_sethook(L, &CallBudget::hook, LUA_MASKCOUNT, kStride);
    return;
  }
  auto now = std::chrono::steady_clock::now();
  if (!m_started) {
    m_started = true;
    m_deadline = now + m_length;
    return;
  }
  if (now < m_deadline) {
    // A coroutine that outlived an exceeded call goes back to the normal stride.
    if (lua_gethookcount(L) != kStride) lua_sethook(L, &CallBudget::hook, LUA_MASKCOUNT, kStride);
    return;
  }
  m_exceeded = true;
  lua_sethook(L, &CallBudget::hook, LUA_MASKCOUNT, 1);
  lua_pushlstring(L, m_message.data(), m_message.size());
  lua_error(L);
}

void CallBudget::end() {
  m_started = false;
  if (m_exceeded && m_main) lua_sethook(m_main, &CallBudget::hook, LUA_MASKCOUNT, kStride);
  m_exceeded = false;
}

}  // namespace harbor::script
