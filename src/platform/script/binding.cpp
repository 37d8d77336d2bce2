#include "platform/script/binding.h"

#include <cstring>

namespace harbor::script::binding_detail {

namespace {

inline char kHostType = 0;  // field of a host class table: its TypeInfo

// A box whose object is gone: what a collected userdata holds if a finalizer resurrects it.
class GoneBox final : public HostBox {
 public:
  explicit GoneBox(const TypeInfo* type) : HostBox(type) {}
  void* get() const override { return nullptr; }
};

int collect(lua_State* L) {
  if (HostBox* box = stack_detail::toBox(L, 1)) {
    const TypeInfo* type = box->type();
    box->~HostBox();
    new (box) GoneBox(type);
  }
  return 0;
}

int equals(lua_State* L) {
  HostBox* a = stack_detail::toBox(L, 1);
  HostBox* b = stack_detail::toBox(L, 2);
  lua_pushboolean(L, a && b && a->get() && a->get() == b->get());
  return 1;
}

int toText(lua_State* L) {
  HostBox* box = stack_detail::toBox(L, 1);
  if (!box) return luaL_error(L, "host object expected");
  if (!box->get()) lua_pushfstring(L, "%s (destroyed)", box->type()->name.c_str());
  else lua_pushfstring(L, "%s: %p", box->type()->name.c_str(), box->get());
  return 1;
}

// __index(object, key): methods, then property getters; nil for anything else.
// Upvalues: methods, getters.
int index(lua_State* L) {
  lua_settop(L, 2);
  lua_pushvalue(L, 2);
  if (lua_gettable(L, lua_upvalueindex(1)) != LUA_TNIL) return 1;
  // stack: object, key, nil (top)
  lua_pop(L, 1);
  lua_pushvalue(L, 2);
  if (lua_gettable(L, lua_upvalueindex(2)) == LUA_TNIL) return 1;
  // stack: object, key, getter (top)
  lua_pushvalue(L, 1);
  lua_call(L, 1, 1);
  // stack: object, key, value (top)
  return 1;
}

// __newindex(object, key, value): property setters only.
// Upvalues: setters, the type's name, whether it is a value type.
int newIndex(lua_State* L) {
  lua_settop(L, 3);
  lua_pushvalue(L, 2);
  if (lua_gettable(L, lua_upvalueindex(1)) == LUA_TNIL) {
    // stack: object, key, value, nil (top)
    const char* type = lua_tostring(L, lua_upvalueindex(2));
    const char* key = luaL_tolstring(L, 2, nullptr);
    if (lua_toboolean(L, lua_upvalueindex(3)))
      return luaL_error(L, "Failed to set '%s.%s': %s values are immutable.", type, key, type);
    return luaL_error(L, "Failed to set '%s.%s': no such property.", type, key);
  }
  // stack: object, key, value, setter (top)
  lua_pushvalue(L, 1);
  lua_pushvalue(L, 3);
  lua_call(L, 2, 0);
  return 0;
}

// Members of a class table: static getters on read, then the instance methods (so a script
// override can call Base.operation(self)); setters on write, no new fields.
// Upvalues of staticIndex: static getters, methods; of staticNewIndex: static setters, the name.
int staticIndex(lua_State* L) {
  lua_settop(L, 2);
  lua_pushvalue(L, 2);
  if (lua_rawget(L, lua_upvalueindex(1)) == LUA_TNIL) {
    lua_pushvalue(L, 2);
    lua_gettable(L, lua_upvalueindex(2));
    // stack: class, key, nil, method or nil (top)
    return 1;
  }
  // stack: class, key, getter (top)
  lua_call(L, 0, 1);
  return 1;
}

int staticNewIndex(lua_State* L) {
  lua_settop(L, 3);
  lua_pushvalue(L, 2);
  if (lua_rawget(L, lua_upvalueindex(1)) == LUA_TNIL) {
    // stack: class, key, value, nil (top)
    const char* key = luaL_tolstring(L, 2, nullptr);
    return luaL_error(L, "Failed to set '%s.%s': no such static property.", lua_tostring(L, lua_upvalueindex(2)),
                      key);
  }
  // stack: class, key, value, setter (top)
  lua_pushvalue(L, 3);
  lua_call(L, 1, 0);
  return 0;
}

// Pushes a new table that falls back on the same slot's table of `base`, if any.
void newTableInheriting(lua_State* L, const TypeInfo* base, TypeSlot slot) {
  lua_newtable(L);
  if (!base) return;
  if (lua_rawgetp(L, LUA_REGISTRYINDEX, base) != LUA_TTABLE) {
    lua_pop(L, 2);
    throw std::runtime_error("base type '" + base->name + "' must be bound first");
  }
  // stack: ..., table, base_metatable (top)
  lua_createtable(L, 0, 1);
  lua_rawgeti(L, -2, metatableKey(slot));
  lua_setfield(L, -2, "__index");
  // stack: ..., table, base_metatable, {__index = base_slot_table} (top)
  lua_setmetatable(L, -3);
  lua_pop(L, 1);
  // stack: ..., table (top)
}

}  // namespace

void useIndexFunction(lua_State* L, int metatable) {
  metatable = lua_absindex(L, metatable);
  if (lua_getfield(L, metatable, "__index") == LUA_TFUNCTION) {
    lua_pop(L, 1);
    return;
  }
  lua_pop(L, 1);
  lua_rawgeti(L, metatable, metatableKey(TypeSlot::Methods));
  lua_rawgeti(L, metatable, metatableKey(TypeSlot::Getters));
  // stack: ..., methods, getters (top)
  lua_pushcclosure(L, &index, 2);
  lua_setfield(L, metatable, "__index");
}

std::string argumentMessage(const FunctionRecord& record, int index, const char* what) {
  std::string text = "Failed to call '" + record.name + "': bad argument #" + std::to_string(index);
  if (index >= 1 && static_cast<size_t>(index) <= record.params.size())
    text += " '" + record.params[static_cast<size_t>(index) - 1] + "'";
  return text + " (" + what + ").";
}

int trampoline(lua_State* L) {
  auto* record = static_cast<FunctionRecord*>(lua_touserdata(L, lua_upvalueindex(1)));
  std::string error;
  try {
    // In binding order, each overload by its exact path first: the first that matches wins.
    const bool alone = !record->next;
    for (FunctionRecord* r = record; r; r = r->next) {
      if (r->callExact) {
        if (int results = r->callExact(L, *r, alone); results != FunctionRecord::kNotExact) return results;
      }
      if (alone) return r->call(L, *r);  // a single signature reports its own mismatch
      if (r->matches(L, *r)) return r->call(L, *r);
    }
    error = "Failed to call '" + record->name + "': no overload takes (";
    for (int i = 1; i <= lua_gettop(L); ++i) error += (i > 1 ? ", " : "") + stack_detail::describe(L, i);
    error += ").";
  } catch (const ArgError& e) {
    error = e.what();
  } catch (const std::exception& e) {
    error = "Failed to call '" + record->name + "': " + e.what();
    if (error.back() != '.') error += '.';
  } catch (void*) {
    throw;  // the interpreter's own error (it throws a pointer in its C++ build): let it travel
  } catch (...) {
    error = "Failed to call '" + record->name + "': an unknown exception was thrown.";
  }
  // Raised outside the handlers: a Lua error is itself a C++ exception in this build.
  lua_pushlstring(L, error.data(), error.size());
  error = std::string();
  return lua_error(L);
}

void setFunction(lua_State* L, int tableIndex, const char* key, FunctionRecord* record) {
  tableIndex = lua_absindex(L, tableIndex);
  lua_pushstring(L, key);
  lua_rawget(L, tableIndex);
  // stack: ..., existing (top)
  if (lua_tocfunction(L, -1) == &trampoline && lua_getupvalue(L, -1, 1)) {
    // stack: ..., existing, its first record (top)
    auto* first = static_cast<FunctionRecord*>(lua_touserdata(L, -1));
    lua_pop(L, 2);
    FunctionRecord* last = first;
    while (last->next) last = last->next;
    last->next = record;
    return;
  }
  lua_pop(L, 1);
  lua_pushstring(L, key);
  lua_pushlightuserdata(L, record);
  lua_pushcclosure(L, &trampoline, 1);
  // stack: ..., key, trampoline (top)
  lua_rawset(L, tableIndex);
}

void pushTypeTable(lua_State* L, const TypeInfo& info, TypeSlot slot) {
  stack_detail::pushMetatable(L, &info);
  if (slot == TypeSlot::Metatable) return;
  lua_rawgeti(L, -1, metatableKey(slot));
  lua_remove(L, -2);
  // stack: ..., slot_table (top)
}

ScriptPath splitPath(std::string_view path) {
  const size_t dot = path.find('.');
  if (dot == std::string_view::npos) return {"host", std::string(path)};
  return {std::string(path.substr(0, dot)), std::string(path.substr(dot + 1))};
}

void ensureType(lua_State* L, TypeInfo& info, const TypeInfo* base, std::string_view path) {
  const auto [root, name] = splitPath(path);
  if (lua_rawgetp(L, LUA_REGISTRYINDEX, &info) == LUA_TTABLE) {
    lua_pop(L, 1);
    return;
  }
  lua_pop(L, 1);
  info.name = name;
  info.base = base;

  // The metatable of the type's userdata.
  lua_newtable(L);
  const int mt = lua_gettop(L);
  lua_pushboolean(L, 1);
  lua_rawsetp(L, mt, &stack_detail::kBoxMarker);
  lua_pushstring(L, name.c_str());
  lua_setfield(L, mt, "__name");
  lua_pushliteral(L, "protected");
  lua_setfield(L, mt, "__metatable");
  if (!info.trivialValue) {
    lua_pushcfunction(L, &collect);
    lua_setfield(L, mt, "__gc");
  }
  lua_pushcfunction(L, &equals);
  lua_setfield(L, mt, "__eq");
  lua_pushcfunction(L, &toText);
  lua_setfield(L, mt, "__tostring");
  for (TypeSlot slot : {TypeSlot::Methods, TypeSlot::Getters, TypeSlot::Setters}) {
    newTableInheriting(L, base, slot);
    lua_rawseti(L, mt, metatableKey(slot));
  }
  // stack: metatable (top); its methods, getters and setters in place

  // Methods only: the methods table itself, which the interpreter searches without a call.
  // The first property (here or in a base) switches to the index function.
  bool baseHasProperties = false;
  if (base && lua_rawgetp(L, LUA_REGISTRYINDEX, base) == LUA_TTABLE) {
    baseHasProperties = lua_getfield(L, -1, "__index") == LUA_TFUNCTION;
    lua_pop(L, 1);
  }
  if (base) lua_pop(L, 1);
  // stack: metatable (top)
  lua_rawgeti(L, mt, metatableKey(TypeSlot::Methods));
  lua_setfield(L, mt, "__index");
  if (baseHasProperties) useIndexFunction(L, mt);
  lua_rawgeti(L, mt, metatableKey(TypeSlot::Setters));
  lua_pushstring(L, name.c_str());
  lua_pushboolean(L, info.isValue);
  // stack: metatable, setters, name, is_value (top)
  lua_pushcclosure(L, &newIndex, 3);
  lua_setfield(L, mt, "__newindex");
  // stack: metatable (top)

  // The class table: static methods and `new`; static properties through its metatable.
  lua_newtable(L);
  const int cls = lua_gettop(L);
  lua_pushlightuserdata(L, &info);
  lua_rawsetp(L, cls, &kHostType);
  lua_newtable(L);
  lua_pushvalue(L, -1);
  lua_rawseti(L, mt, metatableKey(TypeSlot::StaticGetters));
  lua_newtable(L);
  lua_pushvalue(L, -1);
  lua_rawseti(L, mt, metatableKey(TypeSlot::StaticSetters));
  const int setters = lua_gettop(L);
  const int getters = setters - 1;
  // stack: metatable, class, static_getters, static_setters (top)
  lua_createtable(L, 0, 3);
  lua_pushvalue(L, getters);
  lua_rawgeti(L, mt, metatableKey(TypeSlot::Methods));
  // stack: metatable, class, static_getters, static_setters, class_metatable, static_getters, methods (top)
  lua_pushcclosure(L, &staticIndex, 2);
  lua_setfield(L, -2, "__index");
  lua_pushvalue(L, setters);
  lua_pushstring(L, name.c_str());
  lua_pushcclosure(L, &staticNewIndex, 2);
  lua_setfield(L, -2, "__newindex");
  lua_pushliteral(L, "protected");
  lua_setfield(L, -2, "__metatable");
  // stack: metatable, class, static_getters, static_setters, class_metatable (top)
  lua_setmetatable(L, cls);
  lua_pop(L, 2);
  lua_pushvalue(L, cls);
  lua_rawseti(L, mt, metatableKey(TypeSlot::Class));
  // stack: metatable, class (top)

  Domain::from(L).pushNamespace(root);
  lua_pushvalue(L, cls);
  lua_setfield(L, -2, name.c_str());
  // stack: metatable, class, namespace (top); namespace[name] = class
  lua_pop(L, 2);
  lua_rawsetp(L, LUA_REGISTRYINDEX, &info);
  // stack: as on entry
}

// Used by the class helper: the host type of a class table, or nil.
const TypeInfo* hostTypeOf(lua_State* L, int index) {
  if (lua_type(L, index) != LUA_TTABLE) return nullptr;
  lua_rawgetp(L, index, &kHostType);
  // stack: ..., type or nil (top)
  auto* info = static_cast<const TypeInfo*>(lua_touserdata(L, -1));
  lua_pop(L, 1);
  return info;
}

}  // namespace harbor::script::binding_detail
