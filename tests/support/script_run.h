#pragma once
// Runs a text chunk in a domain for a test: "" on success, else the error it logged (the message
// and the traceback), "?" when it failed without a line. globalText reads a global as Lua's
// tostring shows it ("nil", "true", "12").

#include <string>

#include <lua.hpp>

#include "platform/engine/console_log.h"
#include "platform/script/domain.h"

namespace harbor::testing {

inline std::string runScript(script::Domain& domain, const std::string& code) {
  engine::LogCapture log;
  if (domain.run(code)) return "";
  auto entries = log.entries();
  return entries.empty() ? "?" : entries.back().text;
}

inline std::string globalText(script::Domain& domain, const char* name) {
  lua_State* L = domain.state();
  lua_getglobal(L, name);
  std::string out = luaL_tolstring(L, -1, nullptr);
  lua_pop(L, 2);
  return out;
}

}  // namespace harbor::testing
