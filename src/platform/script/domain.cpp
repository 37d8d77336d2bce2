/*
 * Runs one Lua state for the host. The constructor builds it in a fixed order: capped allocator,
 * time budget, anchor, narrowed standard libraries, then a Lua prelude that defines `class`. Host
 * code enters through run, loadPack and invokeStatic, which check the thread, put the stack back
 * to its old top and turn Lua errors into a log line and a failed result. They reach Lua by way of
 * protectedCall; coroutines use resume, which opens the same budget and memory limits. Classes
 * made by scripts land in a registry table that hasType and invokeStatic read.
 */
#include "platform/script/domain.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <thread>

#include <lua.hpp>

#include "platform/engine/console_log.h"
#include "platform/script/binding.h"
#include "platform/script/delegate_manager.h"
#include "platform/script/script_error.h"

namespace harbor::script {

namespace {

// The addresses of these variables are the keys, their values are not used. As light userdata they
// cannot collide with string keys or with the integers luaL_ref hands out.
inline char kTypes = 0;  // registry: script type name -> class table
inline char kModules = 0;  // registry: module name -> source text of the loaded pack
// registry: root name -> namespace table, filled by pushNamespace
inline char kNamespaces = 0;
inline char kClassKey = 0;  // field of every script class table

// Runs at the point of the error, before lua_pcall unwinds, so the traceback still shows the
// failing frames.
int messageHandler(lua_State* L) {
  const char* message = lua_tostring(L, 1);
  if (!message) {
    // luaL_callmeta pushes nothing when there is no metamethod, hence the order of the two tests.
    // A string from __tostring becomes the message as it is, without a traceback.
    if (luaL_callmeta(L, 1, "__tostring") && lua_type(L, -1) == LUA_TSTRING) return 1;
    message = lua_pushfstring(L, "(error object is a %s value)", luaL_typename(L, 1));
  }
  // Level 1 leaves this handler itself out of the traceback.
  luaL_traceback(L, L, message, 1);
  return 1;
}

// load that only ever accepts text: bytecode is not verified by the interpreter.
int textLoad(lua_State* L) {
  // Counted before the padding to four slots, because an absent env and a nil env differ: load(s,
  // n, "t") gets the globals, load(s, n, "t", nil) gets a chunk whose _ENV is nil.
  int top = lua_gettop(L);
  lua_settop(L, 4);  // chunk, chunk name, mode, env
  lua_pushvalue(L, lua_upvalueindex(1));
  lua_pushvalue(L, 1);
  lua_pushvalue(L, 2);
  // The mode given by the script is dropped, so load(s, n, "b") is also tried as text and returns
  // nil and a message for a binary chunk.
  lua_pushliteral(L, "t");
  int n = 3;
  if (top >= 4) {
    lua_pushvalue(L, 4);
    ++n;
  }
  lua_call(L, n, LUA_MULTRET);
  // Slots 1 to 4 still hold the padded arguments. A failed load leaves nil and a message above
  // them: top is 6, so 2 results are returned.
  return lua_gettop(L) - 4;
}

// coroutine.resume, coroutine.close and the functions of coroutine.wrap, telling the time budget
// which coroutine runs (upvalue 1: the library's own function).
int trackedResume(lua_State* L) {
  // Running links to the one before it. While coroutine A resumes B the budget sees B and then A,
  // and after B yields it sees A alone.
  CallBudget::Running running(Domain::from(L).budget(), lua_tothread(L, 1));
  // Puts the library's function under the untouched arguments. For resume(co, 1, 2) the top is
  // then 4 and three arguments are passed on.
  lua_pushvalue(L, lua_upvalueindex(1));
  lua_insert(L, 1);
  lua_call(L, lua_gettop(L) - 1, LUA_MULTRET);
  return lua_gettop(L);
}

// Stands in for a function made by coroutine.wrap. Its caller passes no coroutine, so that is read
// from the first upvalue of the library's closure. The call is protected so that the message can
// be changed before the error goes on.
int trackedWrapped(lua_State* L) {
  lua_getupvalue(L, lua_upvalueindex(1), 1);  // the coroutine, kept alive by the wrapper
  lua_State* thread = lua_tothread(L, -1);
  lua_pop(L, 1);
  CallBudget::Running running(Domain::from(L).budget(), thread);
  lua_pushvalue(L, lua_upvalueindex(1));
  lua_insert(L, 1);
  int status = lua_pcall(L, lua_gettop(L) - 1, LUA_MULTRET, 0);
  if (status == LUA_OK) return lua_gettop(L);
  // The library's function gave its error the position of its caller, which is this function:
  // give it the script's position instead, as without this wrapper.
  if (status != LUA_ERRMEM && lua_type(L, -1) == LUA_TSTRING) {
    // Level 1 is the caller of this function. luaL_where pushes an empty string when that caller
    // has no line information, so there are always two strings to join. Memory errors skip this,
    // as joining allocates.
    luaL_where(L, 1);
    lua_insert(L, -2);
    lua_concat(L, 2);
  }
  return lua_error(L);
}

// The library's wrap checks the argument and creates the coroutine. The closure it returns becomes
// upvalue 1 of trackedWrapped, which is where that function looks for it.
int trackedWrap(lua_State* L) {
  lua_pushvalue(L, lua_upvalueindex(1));
  lua_insert(L, 1);
  lua_call(L, lua_gettop(L) - 1, 1);
  lua_pushcclosure(L, &trackedWrapped, 1);
  return 1;
}

// Lua's own warning function (which luaL_newstate would set): off until "@on", then each warning,
// given in pieces, is written to stderr.
struct WarningState {
  bool on = false;
  std::string pending;
};

void warn(void* ud, const char* message, int more) {
  auto* warnings = static_cast<WarningState*>(ud);
  // Only a whole, single-piece message can be a control message. With text pending, a last piece
  // such as "@off" is part of the warning. Unknown control messages are ignored.
  if (warnings->pending.empty() && !more && message[0] == '@') {
    if (std::strcmp(message, "@on") == 0) warnings->on = true;
    else if (std::strcmp(message, "@off") == 0) warnings->on = false;
    return;
  }
  warnings->pending += message;
  if (more) return;
  // Pieces are collected while warnings are off too, and dropped here, so the next warning starts
  // empty.
  if (warnings->on) std::fprintf(stderr, "Lua warning: %s\n", warnings->pending.c_str());
  warnings->pending.clear();
}

// True for nil, a missing argument and a box whose object is gone. A value without a box gives
// false.
int isNull(lua_State* L) {
  if (lua_isnoneornil(L, 1)) {
    lua_pushboolean(L, 1);
    return 1;
  }
  HostBox* box = stack_detail::toBox(L, 1);
  lua_pushboolean(L, box && !box->get());
  return 1;
}

// hostTypeOf(t): true when t is a host class table.
int isHostType(lua_State* L) {
  lua_pushboolean(L, binding_detail::hostTypeOf(L, 1) != nullptr);
  return 1;
}

// newProxy(hostClass, object): the userdata of the host proxy for a new script object.
int newProxy(lua_State* L) {
  const TypeInfo* info = binding_detail::hostTypeOf(L, 1);
  if (!info) return luaL_error(L, "host type expected");
  bool made = false;
  std::string error;
  // A C++ exception must not cross Lua's frames, so its text is kept and raised as a Lua error
  // after the handler. When makeProxy returns false without throwing, no adapter is registered for
  // the type and the text is still empty.
  try {
    made = Domain::from(L).makeProxy(L, info, 2);
  } catch (const std::exception& e) {
    error = e.what();
  }
  if (!made) {
    if (error.empty()) error = "host type '" + info->name + "' cannot be derived from by scripts";
    lua_pushfstring(L, "Failed to create a script object: %s.", error.c_str());
    // lua_pushfstring has copied the text. lua_error may leave by longjmp, which runs no
    // destructors, so the string's memory is given back first.
    error = std::string();
    return lua_error(L);
  }
  return 1;
}

// hostHasSetter(userdata, key): whether assigning key on a host-derived object reaches the host.
int hostHasSetter(lua_State* L) {
  HostBox* box = stack_detail::toBox(L, 1);
  if (!box || lua_type(L, 2) != LUA_TSTRING) {
    lua_pushboolean(L, 0);
    return 1;
  }
  // The table of a host type is stored under the address of its TypeInfo. If there is none the
  // answer is false, and `class` then stores the value in the script object.
  if (lua_rawgetp(L, LUA_REGISTRYINDEX, box->type()) != LUA_TTABLE) {
    lua_pushboolean(L, 0);
    return 1;
  }
  lua_rawgeti(L, -1, binding_detail::metatableKey(binding_detail::TypeSlot::Setters));
  lua_pushvalue(L, 2);
  // Not a raw read, so an __index on the setters table is followed.
  lua_gettable(L, -2);
  lua_pushboolean(L, !lua_isnil(L, -1));
  return 1;
}

// The pack's searcher: modules of the loaded pack only.
int packSearcher(lua_State* L) {
  const char* name = luaL_checkstring(L, 1);
  lua_rawgetp(L, LUA_REGISTRYINDEX, &kModules);
  // The module table is nil until a pack with modules has been loaded. A returned string tells
  // `require` that this searcher found nothing, and it becomes part of the final error.
  if (!lua_istable(L, -1) || lua_getfield(L, -1, name) != LUA_TSTRING) {
    lua_pushfstring(L, "no module '%s' in the script pack", name);
    return 1;
  }
  size_t size = 0;
  const char* source = lua_tolstring(L, -1, &size);
  // Lua takes a name after "@" as a file name, so errors in module `shop` read "shop.lua:3: ...".
  std::string chunk = std::string("@") + name + ".lua";
  if (luaL_loadbufferx(L, source, size, chunk.c_str(), "t") != LUA_OK) return lua_error(L);
  lua_pushstring(L, name);
  return 2;
}

// The chunk takes six values from runPrelude, in the order of its first line. Metamethods are
// copied from the base when the class is defined, since Lua looks them up raw; ones added to the
// base later are not seen. Other members are found through the class's metatable. For a class with
// a host base, reading a key tries the class chain, then the host object; assigning goes to the
// host only if it has a setter. Only the nearest `ctor` runs, so a derived one has to call its
// base's itself.
const char* const kPrelude = R"lua(
local types, HOST, CLASS, isHostType, newProxy, hostHasSetter = ...
local rawget, rawset, setmetatable, type, error = rawget, rawset, setmetatable, type, error
local metamethods = { "__tostring", "__eq", "__lt", "__le", "__add", "__sub", "__mul", "__div",
  "__mod", "__unm", "__idiv", "__concat", "__len", "__call", "__close" }

-- class(name, base): a script type. base is nil, a script class or a host class table.
-- Instances are tables whose metatable is the class; `ctor` runs on `new`.
function class(name, base)
  if type(name) ~= "string" or name == "" then
    error("bad argument #1 'name' to 'class' (non-empty string expected)", 2)
  end
  if rawget(types, name) ~= nil then error("class '" .. name .. "' is already defined", 2) end
  local hostBase, scriptBase
  if base ~= nil then
    if type(base) == "table" and rawget(base, CLASS) then
      scriptBase = base
      hostBase = rawget(base, "__hostbase")
    elseif isHostType(base) then
      hostBase = base
    else
      error("bad argument #2 'base' to 'class' (class or host type expected)", 2)
    end
  end
  local cls = { __name = name, super = base, __hostbase = hostBase }
  cls[CLASS] = true
  if scriptBase then
    for _, m in ipairs(metamethods) do
      if rawget(cls, m) == nil then cls[m] = rawget(scriptBase, m) end
    end
  end
  if hostBase then
    cls.__index = function(object, key)
      local v = cls[key]
      if v ~= nil then return v end
      local host = rawget(object, HOST)
      if host ~= nil then return host[key] end
    end
    cls.__newindex = function(object, key, value)
      local host = rawget(object, HOST)
      if host ~= nil and hostHasSetter(host, key) then host[key] = value
      else rawset(object, key, value) end
    end
  else
    cls.__index = cls
  end
  cls.new = function(...)
    local object = {}
    if hostBase then rawset(object, HOST, newProxy(hostBase, object)) end
    setmetatable(object, cls)
    local ctor = cls.ctor
    if ctor then ctor(object, ...) end
    return object
  end
  setmetatable(cls, {
    __index = scriptBase,
    __tostring = function() return "class " .. name end,
  })
  types[name] = cls
  return cls
end
)lua";

}  // namespace

struct Domain::Warnings : WarningState {};

// The address of m_memory goes to Lua as the allocator's data, so it has to stay valid until
// lua_close. The pointer to this domain is stored before the sandbox and the prelude, whose
// functions find it with from().
Domain::Domain(DomainOptions options)
    : m_memory(options.memoryCap),
      m_budget(options.timeBudget),
      m_warnings(std::make_unique<Warnings>()),
      m_delegates(std::make_unique<DelegateManager>()) {
  m_state = lua_newstate(&MemoryCap::allocate, &m_memory);
  if (!m_state) throw std::runtime_error("Failed to create the interpreter: out of memory.");
  // Reached by an error outside any protected call. Lua aborts the process when this returns, so
  // logging is all it does.
  lua_atpanic(m_state, [](lua_State* L) {
    const char* message = lua_tostring(L, -1);
    engine::ConsoleLog::error(std::string("Unprotected error in the interpreter: ") + (message ? message : "?"));
    return 0;
  });
  // The cast to the base comes first because warn turns the void pointer back into a WarningState.
  lua_setwarnf(m_state, &warn, static_cast<WarningState*>(m_warnings.get()));
  *static_cast<Domain**>(lua_getextraspace(m_state)) = this;
  m_budget.attach(m_state);  // before any coroutine exists
  m_anchor = std::make_shared<Anchor>(m_state);
  openSandbox();
  runPrelude();
}

// Draining needs a live state, so it comes before lua_close.
Domain::~Domain() {
  m_anchor->drain();
  lua_close(m_state);  // finalizers run here and may still release references
  // Callbacks can keep the anchor longer than the domain lives. The null state is how they learn
  // that it is closed.
  m_anchor->m_state = nullptr;
}

// Lua copies the main thread's extra space into each new coroutine, so L may be any thread of the
// state.
Domain& Domain::from(lua_State* L) { return **static_cast<Domain**>(lua_getextraspace(L)); }

void Domain::openSandbox() {
  lua_State* L = m_state;
  static const luaL_Reg libs[] = {
      {LUA_GNAME, luaopen_base},          {LUA_LOADLIBNAME, luaopen_package}, {LUA_COLIBNAME, luaopen_coroutine},
      {LUA_TABLIBNAME, luaopen_table},    {LUA_IOLIBNAME, luaopen_io},        {LUA_OSLIBNAME, luaopen_os},
      {LUA_STRLIBNAME, luaopen_string},   {LUA_MATHLIBNAME, luaopen_math},    {LUA_UTF8LIBNAME, luaopen_utf8},
  };
  for (const auto& lib : libs) {
    luaL_requiref(L, lib.name, lib.func, 1);
    lua_pop(L, 1);
  }
  // The global and the entry in package.loaded are the same table, so `require("os")` gives the
  // reduced library too.
  auto clear = [L](const char* table, const char* field) {
    lua_getglobal(L, table);
    lua_pushnil(L);
    lua_setfield(L, -2, field);
    lua_pop(L, 1);
  };
  // Scripts come from a server: no processes, no native code, no files through Lua's own
  // library (the host offers what they need), no ending the process, no reading stdin (it would
  // block the main thread), no host environment and no changing the process's C locale. What
  // stays: print and io.write, os.time, os.clock, os.date and os.difftime.
  for (const char* name : {"execute", "exit", "remove", "rename", "tmpname", "getenv", "setlocale"}) clear("os", name);
  for (const char* name : {"popen", "open", "lines", "input", "output", "tmpfile", "read", "stdin"})
    clear("io", name);
  clear("package", "loadlib");
  // searchpath would tell a script which files exist and can be read.
  clear("package", "searchpath");
  lua_getglobal(L, "package");
  lua_pushliteral(L, "");
  lua_setfield(L, -2, "cpath");
  lua_pushliteral(L, "");
  lua_setfield(L, -2, "path");
  // Searchers: preloaded modules, then the script pack's own modules. No files, no C modules.
  lua_getfield(L, -1, "searchers");
  lua_rawgeti(L, -1, 1);
  // The stack is package, old searchers, preload searcher. The rotation puts the new table under
  // the preload searcher, which becomes its entry 1. `require` reads package.searchers at each
  // call, so replacing the field takes effect.
  lua_createtable(L, 2, 0);
  lua_rotate(L, -2, 1);
  lua_rawseti(L, -2, 1);
  lua_pushcfunction(L, &packSearcher);
  lua_rawseti(L, -2, 2);
  lua_setfield(L, -3, "searchers");
  lua_pop(L, 2);
  // Text-only loading.
  lua_getglobal(L, "load");
  lua_pushcclosure(L, &textLoad, 1);
  lua_setglobal(L, "load");
  lua_pushnil(L);
  lua_setglobal(L, "loadfile");
  lua_pushnil(L);
  lua_setglobal(L, "dofile");
  lua_getglobal(L, "coroutine");
  // Both take the coroutine as their first argument, so one wrapper serves them. wrap takes a
  // function and needs its own.
  for (const char* name : {"resume", "close"}) {
    lua_getfield(L, -1, name);
    lua_pushcclosure(L, &trackedResume, 1);
    lua_setfield(L, -2, name);
  }
  lua_getfield(L, -1, "wrap");
  lua_pushcclosure(L, &trackedWrap, 1);
  lua_setfield(L, -2, "wrap");
  lua_pop(L, 1);
  // The string metatable is shared by every script: keep it out of reach.
  lua_pushliteral(L, "");
  // With __metatable set, getmetatable on a string returns "protected" instead of the table.
  lua_getmetatable(L, -1);
  lua_pushliteral(L, "protected");
  lua_setfield(L, -2, "__metatable");
  lua_pop(L, 2);

  // Both tables must exist before pushNamespace and the prelude use them. The module table is not
  // made here; loadPack sets it.
  lua_newtable(L);
  lua_rawsetp(L, LUA_REGISTRYINDEX, &kTypes);
  lua_newtable(L);
  lua_rawsetp(L, LUA_REGISTRYINDEX, &kNamespaces);
  pushNamespace("host");
  lua_pushcfunction(L, &isNull);
  lua_setfield(L, -2, "IsNull");
  lua_pop(L, 1);
  pushNamespace("engine");
  lua_pop(L, 1);
}

void Domain::runPrelude() {
  lua_State* L = m_state;
  if (luaL_loadbufferx(L, kPrelude, std::strlen(kPrelude), "=class", "t") != LUA_OK)
    throw std::runtime_error(std::string("Failed to load the class helper: ") + lua_tostring(L, -1));
  // The order of these six pushes must match the first line of the prelude. The helpers reach it
  // as arguments and never become globals.
  lua_rawgetp(L, LUA_REGISTRYINDEX, &kTypes);
  lua_pushlightuserdata(L, &stack_detail::kHostKey);
  lua_pushlightuserdata(L, &kClassKey);
  lua_pushcfunction(L, &isHostType);
  lua_pushcfunction(L, &newProxy);
  lua_pushcfunction(L, &hostHasSetter);
  std::string error;
  if (!protectedCall(6, 0, &error)) throw std::runtime_error("Failed to run the class helper: " + error);
}

// Leaves the namespace table on top of the stack, creating it on first use. The registry entry
// decides, not the global, so a script that overwrites the global `host` does not cause a second
// table.
void Domain::pushNamespace(std::string_view root) {
  lua_State* L = m_state;
  std::string name(root);
  lua_rawgetp(L, LUA_REGISTRYINDEX, &kNamespaces);
  if (lua_getfield(L, -1, name.c_str()) == LUA_TTABLE) {
    lua_remove(L, -2);
    return;
  }
  lua_pop(L, 1);
  lua_newtable(L);
  lua_createtable(L, 0, 1);
  lua_pushliteral(L, "protected");
  lua_setfield(L, -2, "__metatable");
  lua_setmetatable(L, -2);
  // Each store pops its value, so the table is duplicated twice: one copy for the registry, one
  // for the global, and the last stays for the caller.
  lua_pushvalue(L, -1);
  lua_setfield(L, -3, name.c_str());
  lua_pushvalue(L, -1);
  lua_setglobal(L, name.c_str());
  lua_remove(L, -2);
}

bool Domain::checkThread(std::string_view what) const {
  if (m_anchor->onMainThread()) return true;
  engine::ConsoleLog::error("Failed to " + std::string(what) + ": the interpreter is used off its main thread.");
  return false;
}

// Expects the function and its nargs arguments on top of the main state's stack. Success leaves
// nresults values in their place, failure leaves nothing. With the function at 3 and two
// arguments, top is 5 and base 3; the handler goes in at 3, and a failure cuts the stack back to
// 2.
bool Domain::protectedCall(int nargs, int nresults, std::string* error) {
  lua_State* L = m_state;
  m_anchor->drain();
  int base = lua_gettop(L) - nargs;  // index of the function
  lua_pushcfunction(L, &messageHandler);
  lua_insert(L, base);
  int status;
  {
    // The block ends the budget scope and the enforced cap as soon as lua_pcall returns, so the
    // code after it runs under neither.
    CallBudget::Scope budget(m_budget);
    MemoryCap::Enforce cap(m_memory, true);
    status = lua_pcall(L, nargs, nresults, base);
  }
  if (status == LUA_OK) {
    lua_remove(L, base);
    return true;
  }
  if (error) {
    // Copied before the stack is cut, since the pointer is only good while the string is on it.
    const char* text = lua_tostring(L, -1);
    *error = text ? text : "(error object is not a string)";
  }
  lua_settop(L, base - 1);
  return false;
}

// lua_resume is itself protected: it returns LUA_OK, LUA_YIELD or an error status, with the error
// object left on the coroutine's stack and no traceback added. The arguments must be on the
// coroutine's stack, not on the main one.
int Domain::resume(lua_State* coroutine, int nargs, int* nresults) {
  m_anchor->drain();
  CallBudget::Scope budget(m_budget);
  CallBudget::Running running(m_budget, coroutine);
  MemoryCap::Enforce cap(m_memory, true);
  return lua_resume(coroutine, m_state, nargs, nresults);
}

bool Domain::run(std::string_view code, std::string_view chunkName) {
  if (!checkThread("run a script")) return false;
  HostSection host(*this);
  lua_State* L = m_state;
  int top = lua_gettop(L);
  // After "=" Lua shows the name in messages as it is.
  std::string chunk = "=" + std::string(chunkName);
  std::string error;
  bool ok = luaL_loadbufferx(L, code.data(), code.size(), chunk.c_str(), "t") == LUA_OK;
  if (!ok) {
    error = lua_tostring(L, -1);
  } else {
    ok = protectedCall(0, 0, &error);
  }
  lua_settop(L, top);
  if (!ok) engine::ConsoleLog::error("Failed to run '" + std::string(chunkName) + "': " + error + ".");
  return ok;
}

bool Domain::loadPack(std::span<const std::uint8_t> bytes, std::string_view name) {
  return loadPack(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()), name);
}

bool Domain::loadPack(std::string_view text, std::string_view name) {
  auto refuse = [&](const std::string& reason) {
    engine::ConsoleLog::error("Failed to load script pack '" + std::string(name) + "': " + reason + ".");
    return false;
  };
  if (!checkThread("load a script pack")) return false;
  HostSection host(*this);
  // Lua's buffer loader does not skip a UTF-8 byte order mark and would report a syntax error.
  if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
  // Blank text would compile and count as loaded. This test also guarantees the next line a first
  // character to read.
  if (text.find_first_not_of(" \t\r\n") == std::string_view::npos) return refuse("the pack is empty");
  if (text.front() == LUA_SIGNATURE[0]) return refuse("binary chunks are refused, a pack is Lua text");

  lua_State* L = m_state;
  int top = lua_gettop(L);
  std::string chunk = "=" + std::string(name);
  if (luaL_loadbufferx(L, text.data(), text.size(), chunk.c_str(), "t") != LUA_OK) {
    std::string error = lua_tostring(L, -1);
    lua_settop(L, top);
    return refuse(error);
  }
  std::string error;
  // One result is asked for, so a pack that returns nothing gives nil, skips the module part and
  // still succeeds.
  if (!protectedCall(0, 1, &error)) return refuse(error);

  // A pack of modules: { modules = { [name] = source } }, each required in name order.
  bool ok = true;
  if (lua_istable(L, -1) && lua_getfield(L, -1, "modules") == LUA_TTABLE) {
    int modules = lua_gettop(L);
    std::vector<std::string> names;
    lua_pushnil(L);
    while (ok && lua_next(L, modules)) {
      // The key's type is tested before lua_tostring, which would turn a number key into a string
      // in place and confuse lua_next.
      if (lua_type(L, -2) != LUA_TSTRING || lua_type(L, -1) != LUA_TSTRING) {
        error = "the module table holds a value that is not a named source text";
        ok = false;
      } else {
        names.emplace_back(lua_tostring(L, -2));
      }
      // Pops the value only; lua_next needs the key to go on.
      lua_pop(L, 1);
    }
    if (ok) {
      // Published before the first `require`, so modules can require each other in any order. It
      // replaces the module table of an earlier pack.
      lua_pushvalue(L, modules);
      lua_rawsetp(L, LUA_REGISTRYINDEX, &kModules);
      // lua_next has no fixed order. If `a` requires `b`, then `b` runs during `a`, and its own
      // turn finds it in package.loaded and does not run it again.
      std::sort(names.begin(), names.end());
      for (const auto& module : names) {
        lua_getglobal(L, "require");
        lua_pushstring(L, module.c_str());
        if (!protectedCall(1, 0, &error)) {
          // The first failure stops the loop; modules that already ran stay loaded.
          error = "module '" + module + "': " + error;
          ok = false;
          break;
        }
      }
    }
  }
  lua_settop(L, top);
  return ok ? true : refuse(error);
}

bool Domain::hasType(std::string_view name) {
  lua_State* L = m_state;
  lua_rawgetp(L, LUA_REGISTRYINDEX, &kTypes);
  lua_pushlstring(L, name.data(), name.size());
  bool found = lua_rawget(L, -2) == LUA_TTABLE;
  lua_pop(L, 2);
  return found;
}

CallResult Domain::invokeStatic(std::string_view type, std::string_view method, std::span<const Value> args) {
  std::string what = std::string(type) + "." + std::string(method);
  auto fail = [&](const std::string& reason) {
    engine::ConsoleLog::error("Failed to invoke '" + what + "': " + reason + ".");
    return CallResult{};
  };
  if (!checkThread("invoke '" + what + "'")) return {};
  HostSection host(*this);
  lua_State* L = m_state;
  int top = lua_gettop(L);
  lua_rawgetp(L, LUA_REGISTRYINDEX, &kTypes);
  lua_pushlstring(L, type.data(), type.size());
  if (lua_rawget(L, -2) != LUA_TTABLE) {
    lua_settop(L, top);
    return fail("no script type '" + std::string(type) + "'");
  }
  lua_pushlstring(L, method.data(), method.size());
  // Not a raw read, so a static method inherited from a script base class is found.
  if (lua_gettable(L, -2) != LUA_TFUNCTION) {
    lua_settop(L, top);
    return fail("script type '" + std::string(type) + "' has no static method '" + std::string(method) + "'");
  }
  // The types table, the class and the method are at top + 1 to top + 3. Moving the method to top
  // + 1 and dropping the class lets the arguments follow directly above the function.
  lua_replace(L, top + 1);
  lua_settop(L, top + 1);
  std::string error;
  try {
    for (const Value& arg : args) arg.push(L);
  } catch (const std::exception& e) {
    // Also drops the arguments pushed before the one that failed.
    lua_settop(L, top);
    return fail(std::string("bad argument: ") + e.what());
  }
  if (!protectedCall(static_cast<int>(args.size()), 1, &error)) {
    lua_settop(L, top);
    return fail(error);
  }
  // The result is converted while it is still on the stack.
  CallResult result{true, Value::from(L, -1)};
  lua_settop(L, top);
  return result;
}

void Domain::collectGarbage() {
  // References waiting to be released would otherwise keep their objects alive through both
  // passes.
  m_anchor->drain();
  lua_gc(m_state, LUA_GCCOLLECT);
  lua_gc(m_state, LUA_GCCOLLECT);  // a second pass frees what the first pass's finalizers released
}

// A second factory for the same type replaces the first.
void Domain::registerAdapter(const TypeInfo* base, AdapterFactory factory) {
  m_adapters[base] = std::move(factory);
}

// Only the exact type is looked up, not its bases. False means there is no factory and nothing was
// pushed.
bool Domain::makeProxy(lua_State* L, const TypeInfo* base, int objectIndex) {
  auto it = m_adapters.find(base);
  if (it == m_adapters.end()) return false;
  // The factory pushes values, which would shift a relative index such as -1, so it gets an
  // absolute one.
  it->second(L, lua_absindex(L, objectIndex));
  return true;
}

}  // namespace harbor::script
