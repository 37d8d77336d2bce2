/*
 * Identifies host objects on the Lua stack and finds the metatables they are boxed with. A host
 * userdata is recognised by a marker in its metatable, and a script object leads to its proxy's
 * userdata through kHostKey. toObject builds on this lookup and casts the object to the wanted
 * type, while failures become a TypeMismatch worded by describe. Metatables sit in the registry
 * under the address of their TypeInfo, so each domain has its own set.
 */
#include "platform/script/stack.h"

#include "platform/script/domain.h"

namespace harbor::script::stack_detail {

namespace {

HostBox* boxAt(lua_State* L, int index) {
  void* memory = lua_touserdata(L, index);
  // Light userdata is ruled out because its pointer is a bare address, not a block that holds a
  // HostBox.
  if (!memory || lua_islightuserdata(L, index) || !lua_getmetatable(L, index)) return nullptr;
  lua_rawgetp(L, -1, &kBoxMarker);
  // stack: ..., metatable, marker (top)
  bool ours = lua_toboolean(L, -1);
  lua_pop(L, 2);
  return ours ? static_cast<HostBox*>(memory) : nullptr;
}

}  // namespace

std::string describe(lua_State* L, int index) {
  switch (lua_type(L, index)) {
    case LUA_TNONE:
      return "no value";
    case LUA_TUSERDATA:
      if (HostBox* box = boxAt(L, index)) {
        return box->get() ? box->type()->name : box->type()->name + " (destroyed)";
      }
      break;
    case LUA_TTABLE:
      if (HostBox* box = toBox(L, index)) return "script object deriving from " + box->type()->name;
      break;
    case LUA_TNUMBER:
      // Follows Lua's number subtype: 3 is "integer", but 3.0 and 3.5 are "number".
      return lua_isinteger(L, index) ? "integer" : "number";
    default:
      break;
  }
  return luaL_typename(L, index);
}

void mismatch(lua_State* L, int index, std::string_view expected) {
  throw TypeMismatch(std::string(expected) + " expected, got " + describe(L, index));
}

HostBox* toBox(lua_State* L, int index) {
  int type = lua_type(L, index);
  if (type == LUA_TUSERDATA) return boxAt(L, index);
  if (type != LUA_TTABLE) return nullptr;
  // A plain table has no such field, so boxAt gets nil and returns null.
  lua_rawgetp(L, index, &kHostKey);
  // stack: ..., proxy userdata or nil (top)
  HostBox* box = boxAt(L, -1);  // the script object keeps the userdata alive
  lua_pop(L, 1);
  return box;
}

void* toObject(lua_State* L, int index, const TypeInfo* want, bool nullable) {
  if (lua_isnoneornil(L, index)) {
    // nullable admits nil only; a destroyed object still throws below.
    if (nullable) return nullptr;
    mismatch(L, index, want->name);
  }
  HostBox* box = toBox(L, index);
  if (!box) mismatch(L, index, want->name);
  void* object = box->get();
  if (!object) throw TypeMismatch(want->name + " expected, got a destroyed " + box->type()->name);
  void* cast = castTo(object, box->type(), want);
  if (!cast) mismatch(L, index, want->name);
  return cast;
}

std::shared_ptr<Anchor> anchorOf(lua_State* L) { return Domain::from(L).anchor(); }

LuaRef pinInstance(lua_State* L, const ScriptInstance* instance) {
  // Without a script object to push, the result is an empty reference.
  if (!instance->pushInstance(L)) return {};
  LuaRef pin(anchorOf(L), L, -1);
  lua_pop(L, 1);
  return pin;
}

void pushMetatable(lua_State* L, const TypeInfo* type) {
  if (lua_rawgetp(L, LUA_REGISTRYINDEX, type) != LUA_TTABLE) {
    // Removes the value that was found, so the stack is unchanged when this throws. On success the
    // metatable stays on top for the caller.
    lua_pop(L, 1);
    throw std::runtime_error("type '" + (type->name.empty() ? std::string("?") : type->name) +
                             "' is not bound in this domain");
  }
}

const void* metatableOf(lua_State* L, const TypeInfo* type) {
  const void* metatable = lua_rawgetp(L, LUA_REGISTRYINDEX, type) == LUA_TTABLE ? lua_topointer(L, -1) : nullptr;
  lua_pop(L, 1);
  return metatable;
}

}  // namespace harbor::script::stack_detail
