/*
 * Drives Lua coroutines from the frame loop. A coroutine or function is pinned through a LuaRef,
 * and step() resumes it once per call, turning what it yielded into the engine::Wait that
 * current() returns. routineBodyOf also accepts host objects whose type supplies routineOf, and
 * waitFor relies on it so that a script can yield another routine and wait for it. A coroutine has
 * its own stack, so yielded values are moved to the main one before they are read. Once m_ended is
 * set, step() does not resume the coroutine again.
 */
#include "platform/script/script_routine.h"

#include <lua.hpp>

#include "platform/script/binding.h"
#include "platform/script/domain.h"
#include "platform/script/script_error.h"
#include "platform/script/stack.h"

namespace harbor::script {

std::shared_ptr<ScriptRoutine> ScriptRoutine::from(lua_State* L, int index) {
  // Made absolute first: lua_newthread pushes a value, after which a relative index of -1 would
  // name the new thread instead of the function.
  index = lua_absindex(L, index);
  lua_State* coroutine = nullptr;
  if (lua_type(L, index) == LUA_TTHREAD) {
    coroutine = lua_tothread(L, index);
    lua_pushvalue(L, index);
  } else if (lua_type(L, index) == LUA_TFUNCTION) {
    coroutine = lua_newthread(L);
    lua_pushvalue(L, index);
    // The function waits on the new thread's stack, where the first resume finds and calls it.
    lua_xmove(L, coroutine, 1);
  } else {
    stack_detail::mismatch(L, index, "coroutine or function");
  }
  LuaRef pin(stack_detail::anchorOf(L), L, -1);
  lua_pop(L, 1);
  return std::shared_ptr<ScriptRoutine>(new ScriptRoutine(std::move(pin), coroutine));
}

namespace {

// Runs read(L, -1) with `body` pushed, popping it however read ends.
template <class F>
auto withPushed(const LuaRef& body, F&& read) {
  lua_State* L = body.state();
  body.push(L);
  struct Pop {
    lua_State* L;
    ~Pop() { lua_pop(L, 1); }
  } pop{L};
  return read(L, -1);
}

}  // namespace

std::shared_ptr<ScriptRoutine> ScriptRoutine::from(const LuaRef& body) {
  return withPushed(body, [](lua_State* L, int index) { return from(L, index); });
}

std::shared_ptr<engine::RoutineBody> routineBodyOf(lua_State* L, int index) {
  const int type = lua_type(L, index);
  if (type == LUA_TTHREAD || type == LUA_TFUNCTION) return ScriptRoutine::from(L, index);
  HostBox* box = stack_detail::toBox(L, index);
  // An object that is gone, or whose type has no routineOf, falls through to the mismatch.
  if (box && box->get() && box->type()->routineOf) return box->type()->routineOf(L, index);
  stack_detail::mismatch(L, index, "coroutine, function or enumerator");
}

std::shared_ptr<engine::RoutineBody> routineBodyOf(const LuaRef& body) {
  return withPushed(body, [](lua_State* L, int index) { return routineBodyOf(L, index); });
}

engine::Wait ScriptRoutine::waitFor(lua_State* L, int index) {
  switch (lua_type(L, index)) {
    case LUA_TNONE:
    case LUA_TNIL:
      return engine::wait::nextFrame();
    case LUA_TTHREAD:
    case LUA_TFUNCTION:
      return engine::wait::routine(routineBodyOf(L, index));
    default:
      // Routine objects are tried before engine::Wait. A value that is neither makes check throw
      // TypeMismatch, which step() turns into a ScriptError.
      if (HostBox* box = stack_detail::toBox(L, index); box && box->get() && box->type()->routineOf)
        return engine::wait::routine(box->type()->routineOf(L, index));
      return Stack<engine::Wait>::check(L, index);
  }
}

bool ScriptRoutine::step() {
  if (m_ended) return false;
  lua_State* L = m_thread.state();
  // Tested before m_coroutine is touched, because a closed Lua state has freed its threads.
  if (!L) {
    m_ended = true;
    throw ScriptError("Failed to resume a script routine: its domain is closed.");
  }
  if (!m_thread.anchor()->onMainThread())
    throw ScriptError("Failed to resume a script routine: the interpreter is used off its main thread.");
  Domain& domain = Domain::from(L);
  Domain::HostSection host(domain);
  int status = lua_status(m_coroutine);
  // A coroutine that failed when something else resumed it keeps its error status and cannot be
  // resumed.
  if (status != LUA_OK && status != LUA_YIELD) {
    m_ended = true;
    return false;
  }
  lua_Debug frame;
  // LUA_OK covers a coroutine not yet started, one running and one finished. An active call frame
  // marks the running one, and this test comes first because a running function can have an empty
  // stack too.
  if (status == LUA_OK && lua_getstack(m_coroutine, 0, &frame)) {  // running now, or resuming another
    m_ended = true;
    throw ScriptError("Failed to resume a script routine: its coroutine is already running.");
  }
  if (status == LUA_OK && lua_gettop(m_coroutine) == 0) {  // finished earlier (resumed from elsewhere)
    m_ended = true;
    return false;
  }
  int results = 0;
  status = domain.resume(m_coroutine, 0, &results);
  if (status == LUA_OK) {
    // Dropping the return values empties the stack, which is how another ScriptRoutine on the same
    // coroutine sees that it has finished.
    lua_pop(m_coroutine, results);
    m_ended = true;
    return false;
  }
  if (status != LUA_YIELD) {
    m_ended = true;
    const char* message = lua_tostring(m_coroutine, -1);
    // The failed coroutine still has its frames, so the traceback can walk them. It is built on L
    // and copied into text before the pop releases it.
    luaL_traceback(L, m_coroutine, message ? message : "(error object is not a string)", 0);
    std::string text = lua_tostring(L, -1);
    lua_pop(L, 1);
    lua_settop(m_coroutine, 0);
    throw ScriptError("Failed to resume a script routine: " + text);
  }
  try {
    // The wait is read on the main stack: nested routines are pinned from there.
    lua_xmove(m_coroutine, L, results);
    // Only the first yielded value counts: with two results, index -2 is the first and the second
    // is ignored. With none there is no value to read, so the wait is the next frame.
    m_current = results > 0 ? waitFor(L, -results) : engine::wait::nextFrame();
    lua_pop(L, results);
  } catch (const TypeMismatch& e) {
    lua_pop(L, results);
    m_ended = true;
    throw ScriptError(std::string("Failed to resume a script routine: it yielded no wait (") + e.what() + ").");
  }
  return true;
}

void bindWaits(Domain& domain) {
  bindValue<engine::Wait>(domain, "engine.Wait")
      .staticMethod("nextFrame", [] { return engine::wait::nextFrame(); })
      .staticMethod("seconds", [](float s) { return engine::wait::seconds(s); }, {"seconds"})
      .staticMethod("realSeconds", [](float s) { return engine::wait::realSeconds(s); }, {"seconds"})
      .staticMethod(
          "routine",
          [](LuaRef body) { return engine::wait::routine(routineBodyOf(body)); },
          {"body"});
}

}  // namespace harbor::script
