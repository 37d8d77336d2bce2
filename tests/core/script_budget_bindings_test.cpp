// The interpreter's time budget seen from the core services: a script handler that never ends,
// called by an event bus or by the scheduler, fails with the budget error, is logged, and the
// frame loop and the next handlers go on.

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include <lua.hpp>

#include "core/core_bindings.h"
#include "core/coroutine_manager.h"
#include "core/game_event_dispatcher.h"
#include "core/logger.h"
#include "platform/engine/console_log.h"
#include "platform/engine/scene_object.h"
#include "platform/script/domain.h"
#include "support/virtual_world.h"

namespace harbor {
namespace {

constexpr const char* kExceeded = "script call exceeded its time budget of 0.05 s";

class ScriptBudgetTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Logger::CurLevel(Logger::Level::All);  // the buses log handler errors through Logger::err
    world.createObject("scheduler")->addComponent<CoroutineManager>();
    bindCoreServices(domain);
  }
  void TearDown() override {
    GED::ED().clear();
    Logger::CurLevel(Logger::Level::Print);
  }

  std::int64_t global(const char* name) {
    lua_State* L = domain.state();
    lua_getglobal(L, name);
    std::int64_t value = lua_tointeger(L, -1);
    lua_pop(L, 1);
    return value;
  }

  testing::VirtualWorld world;
  script::Domain domain{script::DomainOptions{.timeBudget = 0.05}};
};

TEST_F(ScriptBudgetTest, EndlessHandlersFailAndTheNextOnesRun) {
  struct Case {
    const char* name;
    const char* code;                   // sets up a handler that never ends, then one that counts
    std::function<void()> drive;        // what the host does to call them
  };
  const Case cases[] = {
      {"event handler",
       "host.GED.ED:addListener(5, function() while true do end end)"
       " host.GED.ED:addListener(6, function() done = done + 1 end)",
       [] {
         GED::ED().dispatchEvent(5);
         GED::ED().dispatchEvent(6);
       }},
      {"scheduled call",
       "local cm = host.CoroutineManager.Singleton"
       " cm:delayedCall(0.01, function() while true do end end)"
       " cm:delayedCall(0.02, function() done = done + 1 end)",
       [this] { world.stepFor(0.1); }},
      {"scheduled routine",
       "local cm = host.CoroutineManager.Singleton"
       " cm:startCoroutine(function() coroutine.yield() while true do end end)"
       " cm:startCoroutine(function() coroutine.yield() coroutine.yield() done = done + 1 end)",
       [this] { world.steps(4); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(domain.run(std::string("done = 0 ") + c.code));
    engine::LogCapture log;
    c.drive();
    EXPECT_TRUE(log.contains(kExceeded));
    EXPECT_TRUE(log.contains("stack traceback:"));
    EXPECT_EQ(global("done"), 1);
    EXPECT_TRUE(domain.run("done = done + 1"));
  }
}

}  // namespace
}  // namespace harbor
