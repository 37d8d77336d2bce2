/*
 * Converts a Value to and from the Lua stack, keeping integers and floats apart in both
 * directions.
 */
#include "platform/script/value.h"

namespace harbor::script {

void Value::push(lua_State* L) const {
  std::visit(
      [L](const auto& v) {
        using V = std::decay_t<decltype(v)>;
        // Only the branch matching the held type is compiled, so the final else needs push() just
        // on the types not listed. Both integer widths become a lua_Integer, so an int32 of 7
        // comes back from from() as an int64.
        if constexpr (std::is_same_v<V, std::monostate>) lua_pushnil(L);
        else if constexpr (std::is_same_v<V, bool>) lua_pushboolean(L, v);
        else if constexpr (std::is_same_v<V, std::int32_t> || std::is_same_v<V, std::int64_t>)
          lua_pushinteger(L, static_cast<lua_Integer>(v));
        else if constexpr (std::is_same_v<V, double>) lua_pushnumber(L, v);
        else if constexpr (std::is_same_v<V, std::string>) lua_pushlstring(L, v.data(), v.size());
        else v.push(L);
      },
      m_value);
}

Value Value::from(lua_State* L, int index) {
  switch (lua_type(L, index)) {
    case LUA_TBOOLEAN:
      return Value(lua_toboolean(L, index) != 0);
    case LUA_TNUMBER:
      // 3 becomes an int64 and 3.0 a double.
      if (lua_isinteger(L, index)) return Value(static_cast<std::int64_t>(lua_tointeger(L, index)));
      return Value(static_cast<double>(lua_tonumber(L, index)));
    case LUA_TSTRING: {
      size_t size = 0;
      const char* data = lua_tolstring(L, index, &size);
      // Copied with its length, so embedded zeros survive and the Value does not depend on Lua's
      // memory.
      return Value(std::string(data, size));
    }
    default:
      return Value();
  }
}

}  // namespace harbor::script
