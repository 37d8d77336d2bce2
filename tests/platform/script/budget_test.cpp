// The time budget of calls into the interpreter and the memory cap of its state. Budgets are tiny
// (0.05 s) and nothing is timed: a call either returns with the budget error or the test hangs.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include <lua.hpp>

#include "platform/engine/component.h"
#include "platform/engine/console_log.h"
#include "platform/engine/scene_object.h"
#include "platform/script/binding.h"
#include "platform/script/delegate.h"
#include "platform/script/domain.h"
#include "platform/script/proxy.h"
#include "platform/script/script_error.h"
#include "platform/script/script_routine.h"
#include "support/virtual_world.h"

namespace harbor::script {
namespace {

using engine::LogCapture;

// Carries the number from the fixture's timeBudget, so the two must change together.
constexpr const char* kExceeded = "script call exceeded its time budget of 0.05 s";

// Host base class whose run can be called from scripts and overridden by them.
class Task {
 public:
  virtual ~Task() = default;
  virtual int run(int n) { return n; }
};

// The object behind a script class that derives from Task: a host call to run is forwarded to the
// script's Run. The bound base method is the lower-case run, so an override does not hide it.
class TaskProxy final : public Task, public ScriptProxy {
 public:
  int run(int n) override {
    // The lambda is the fallback to the base behaviour; calling Task::run by its qualified name
    // avoids coming back into this override.
    return forward<int>(m_run, "Run", 1, [&] { return Task::run(n); }, n);
  }

 private:
  Method m_run;
};

// Adds nothing; it gives the routine test a component to start routines on.
class Runner : public engine::Component {};

class BudgetTest : public ::testing::Test {
 protected:
  void SetUp() override {
    bindClass<Task>(domain, "Task").method("run", &Task::run, {"n"});
    registerAdapter<Task, TaskProxy>(domain);
    // The fixture class serves only as a named table for static functions. keepTask and
    // keepCallback store script values in the fixture, so a test can later call them from the
    // host, outside the script call that handed them over.
    bindClass<BudgetTest>(domain, "Host")
        .staticMethod("callBack", [](std::function<int(int)> f) { return f(1); }, {"f"})
        .staticMethod("keepTask", [this](std::shared_ptr<Task> t) { task = std::move(t); }, {"task"})
        .staticMethod("keepCallback", [this](std::function<int(int)> f) { callback = std::move(f); }, {"f"});
    bindWaits(domain);
    ASSERT_TRUE(domain.run(R"(
      function spin() while true do end end
      Looping = class('Looping')
      function Looping.Spin() spin() end
      Spinner = class('Spinner', host.Task)
      function Spinner:Run(n) spin() end
    )"));
  }

  // The domain still runs new calls.
  void expectUsable() {
    // Run after each budget failure: a new call must get a fresh deadline and not inherit the one
    // already passed. The capture here is separate from those that collect the error under test.
    LogCapture log;
    EXPECT_TRUE(domain.run("after = (after or 0) + 1"));
    EXPECT_TRUE(domain.invokeStatic("Looping", "new").ok);
  }

  testing::VirtualWorld world;
  Domain domain{DomainOptions{.timeBudget = 0.05}};
  // Declared after domain, and so destroyed before it: the task and the callback refer to script
  // values and must let go while the interpreter still exists.
  std::shared_ptr<Task> task;
  std::function<int(int)> callback;
};

TEST_F(BudgetTest, EveryCallFromTheHostEndsWithTheBudgetError) {
  struct Case {
    const char* name;
    std::function<std::string()> call;  // gives the error the host saw (log or exception)
  };
  // Used where the host gets a failed result and the error goes to the log; the entries are joined
  // so the traceback is found wherever it was written.
  auto logged = [](const std::function<void()>& call) {
    LogCapture log;
    call();
    std::string all;
    for (const auto& e : log.entries()) all += e.text + "\n";
    return all;
  };
  // Used where C++ calls a script function that must return an int, so failure can only come back
  // as an exception. Another exception type is not caught here and fails the test.
  auto thrown = [](const std::function<void()>& call) -> std::string {
    try {
      call();
    } catch (const ScriptError& e) {
      return e.what();
    }
    return "nothing thrown";
  };
  const Case cases[] = {
      {"run", [&] { return logged([&] { EXPECT_FALSE(domain.run("spin()")); }); }},
      {"pack load", [&] { return logged([&] { EXPECT_FALSE(domain.loadPack("while true do end", "pack")); }); }},
      {"pack module", [&] {
         // The pack chunk itself returns at once; it is the source text of module m that spins, so
         // the budget must cover that step of loading as well.
         return logged([&] { EXPECT_FALSE(domain.loadPack("return { modules = { m = 'spin()' } }", "pack")); });
       }},
      {"static method", [&] { return logged([&] { EXPECT_FALSE(domain.invokeStatic("Looping", "Spin").ok); }); }},
      {"converted callback", [&] {
         // keepCallback finishes in its own call. The spin starts only with callback(1), which
         // enters the interpreter directly from the host.
         EXPECT_TRUE(domain.run("host.Host.keepCallback(function(n) spin() end)"));
         return thrown([&] { callback(1); });
       }},
      {"proxy override", [&] {
         EXPECT_TRUE(domain.run("host.Host.keepTask(Spinner.new())"));
         return thrown([&] { task->run(1); });
       }},
      {"caught by the script", [&] {
         // pcall catches the error raised in spin and the loop goes round again, so raising it
         // once is not enough to end the call.
         return logged([&] { EXPECT_FALSE(domain.run("while true do pcall(spin) end")); });
       }},
      {"in coroutines", [&] {
         // resume hands an error back as a value instead of raising it, and each turn creates a
         // new coroutine. The deadline must therefore hold inside coroutines as well as in the
         // loop that makes them.
         return logged([&] { EXPECT_FALSE(domain.run("while true do coroutine.resume(coroutine.create(spin)) end")); });
       }},
      {"in wrapped coroutines", [&] {
         return logged([&] {
           EXPECT_FALSE(domain.run("local outer = coroutine.wrap(function() while true do pcall(coroutine.wrap(spin)) end end)"
                                   " while true do pcall(outer) end"));
         });
       }},
      {"closing a coroutine", [&] {
         return logged([&] {
           // The coroutine is suspended with a to-be-closed variable, so spin runs as its __close
           // handler during coroutine.close, not during a resume.
           EXPECT_FALSE(domain.run("local co = coroutine.create(function()"
                                   " local guard <close> = setmetatable({}, { __close = spin }) coroutine.yield() end)"
                                   " coroutine.resume(co) coroutine.close(co)"));
         });
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::string error = c.call();
    EXPECT_NE(error.find(kExceeded), std::string::npos) << error;
    EXPECT_NE(error.find("stack traceback:"), std::string::npos) << error;
    expectUsable();
  }
}

TEST_F(BudgetTest, NestedCallsShareTheOutermostDeadline) {
  LogCapture log;
  // The inner call ends over the budget; the outer one, past the same deadline, runs no further.
  EXPECT_FALSE(domain.run("reached = false pcall(host.Host.callBack, function(n) spin() end) reached = true"));
  EXPECT_TRUE(log.contains(kExceeded));
  // The global is read through the raw state because domain.run reported a failure and gives no
  // result.
  lua_State* L = domain.state();
  lua_getglobal(L, "reached");
  EXPECT_FALSE(lua_toboolean(L, -1));
  lua_pop(L, 1);
  expectUsable();
}

TEST_F(BudgetTest, AScriptRoutineStepEndsOverTheBudgetAndTheFrameLoopGoesOn) {
  // Held as a pointer into the world, which owns the component and outlives its use here.
  auto* runner = &world.createObject("runner")->addComponent<Runner>();
  ASSERT_TRUE(domain.run("ticks = 0 function ticking() while true do ticks = ticks + 1 coroutine.yield() end end"
                         " function stuck() coroutine.yield() spin() end"));
  lua_State* L = domain.state();
  // Pushes the global function, makes a routine body from the stack top and pops it, so the stack
  // is left as it was found.
  auto routine = [&](const char* global) {
    lua_getglobal(L, global);
    auto body = ScriptRoutine::from(L, -1);
    lua_pop(L, 1);
    return body;
  };
  LogCapture log;
  // Goes past its first yield and then spins. ticking shares the same component and shows that
  // ending one routine leaves the other running.
  auto stuck = runner->startRoutine(routine("stuck"));
  runner->startRoutine(routine("ticking"));
  world.steps(3);
  EXPECT_TRUE(stuck.done());
  EXPECT_TRUE(log.contains(kExceeded));
  lua_getglobal(L, "ticks");
  // At least one tick for each of the three steps, including the one in which stuck used up its
  // budget.
  EXPECT_GE(lua_tointeger(L, -1), 3);
  lua_pop(L, 1);
  expectUsable();
}

TEST(MemoryCap, AScriptOverTheCapGetsLuasErrorAndTheDomainStaysUsable) {
  // A cap of 4 MiB, or 4,194,304 bytes, and no time budget set, so the cases below end by memory.
  Domain domain(DomainOptions{.memoryCap = 4 << 20});
  ASSERT_TRUE(domain.loadPack("local M = class('M') function M.Len(s) return #s end", "pack"));
  struct Case {
    const char* name;
    const char* code;
  };
  // Each case passes the cap in another way: one 8 MiB request, a table of 4,194,304 entries that
  // would need more than the cap even at one byte each, and 1,048,576 strings with a 14-character
  // tail, over 14 MB of text.
  const Case cases[] = {
      {"one big string", "big = string.rep('x', 8 << 20)"},
      {"a growing table", "big = {} for i = 1, 1 << 22 do big[i] = i end"},
      {"many strings", "big = {} for i = 1, 1 << 20 do big[i] = tostring(i) .. 'some more text' end"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    LogCapture log;
    EXPECT_FALSE(domain.run(c.code));
    EXPECT_TRUE(log.contains("not enough memory"));
    // The global big still refers to what was built before the failure, so it is cleared before
    // collecting; only then is there room for new work.
    EXPECT_TRUE(domain.run("big = nil collectgarbage() small = string.rep('y', 1000)"));
    EXPECT_LE(domain.memory().used(), domain.memory().cap());
  }
  // The script sees the error itself.
  EXPECT_TRUE(domain.run("local ok, e = pcall(string.rep, 'x', 8 << 20) assert(not ok and e == 'not enough memory', e)"));
  // What the host hands in is not refused: only script work counts against the cap.
  auto result = domain.invokeStatic("M", "Len", {Value(std::string(6 << 20, 'z'))});
  ASSERT_TRUE(result.ok);
  // The string is 6 MiB against a cap of 4, and the script sees its full length of 6,291,456.
  EXPECT_EQ(*result.result.get<std::int64_t>(), 6 << 20);
}

}  // namespace
}  // namespace harbor::script
