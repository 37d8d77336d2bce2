#pragma once
// A Lua coroutine as a routine of the frame loop. Each step resumes the coroutine; what it yields
// is the wait: nothing or nil for the next frame, an engine.Wait value (engine.Wait.seconds(s),
// engine.Wait.realSeconds(s), engine.Wait.nextFrame()), or another coroutine, function or script
// enumerator, run to its end first. An error ends the coroutine: the step throws ScriptError with the traceback (the
// frame loop or the scheduler logs it) and the routine reports that it cannot continue.
// Main thread only.

#include <memory>

#include "platform/engine/routine.h"
#include "platform/script/anchor.h"

struct lua_State;

namespace harbor::script {

class Domain;

class ScriptRoutine final : public engine::RoutineBody {
 public:
  // From the coroutine or function at `index` (a function runs as a new coroutine).
  // Throws TypeMismatch for anything else.
  static std::shared_ptr<ScriptRoutine> from(lua_State* L, int index);
  // The same for a coroutine or function a binding received.
  static std::shared_ptr<ScriptRoutine> from(const LuaRef& body);

  bool step() override;
  const engine::Wait& current() const override { return m_current; }
  bool canContinue() const override { return !m_ended; }

 private:
  ScriptRoutine(LuaRef thread, lua_State* coroutine) : m_thread(std::move(thread)), m_coroutine(coroutine) {}
  engine::Wait waitFor(lua_State* L, int index);

  LuaRef m_thread;          // pins the coroutine
  lua_State* m_coroutine;   // valid while m_thread pins it
  engine::Wait m_current;
  bool m_ended = false;
};

// A routine body from what a script hands over: a coroutine or function (a ScriptRoutine), or a
// host object that is a routine body, such as a script enumerator (its script object pinned while
// the routine is held). Throws TypeMismatch for anything else.
std::shared_ptr<engine::RoutineBody> routineBodyOf(lua_State* L, int index);
std::shared_ptr<engine::RoutineBody> routineBodyOf(const LuaRef& body);

// Binds engine.Wait (nextFrame, seconds, realSeconds, routine) into the domain.
void bindWaits(Domain& domain);

}  // namespace harbor::script
