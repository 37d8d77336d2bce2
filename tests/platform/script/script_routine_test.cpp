#include "platform/script/script_routine.h"

#include <gtest/gtest.h>

#include <lua.hpp>

#include "platform/engine/component.h"
#include "platform/engine/console_log.h"
#include "platform/engine/scene_object.h"
#include "platform/script/domain.h"
#include "support/virtual_world.h"

namespace harbor::script {
namespace {

class Runner : public engine::Component {};

class ScriptRoutineTest : public ::testing::Test {
 protected:
  void SetUp() override {
    bindWaits(domain);
    runner = &world.createObject("runner")->addComponent<Runner>();
  }
  engine::RoutineHandle start(const char* global) {
    lua_State* L = domain.state();
    lua_getglobal(L, global);
    auto body = ScriptRoutine::from(L, -1);
    lua_pop(L, 1);
    return runner->startRoutine(body);
  }
  std::string trace() {
    lua_State* L = domain.state();
    lua_getglobal(L, "trace");
    std::string text = lua_tostring(L, -1) ? lua_tostring(L, -1) : "";
    lua_pop(L, 1);
    return text;
  }

  testing::VirtualWorld world;
  Domain domain;
  Runner* runner = nullptr;
};

TEST_F(ScriptRoutineTest, NestedRoutineAndRealTimeWaitRunInOrder) {
  ASSERT_TRUE(domain.run(R"(
    trace = ''
    local function inner()
      trace = trace .. 'i1 '
      coroutine.yield(engine.Wait.realSeconds(1))
      trace = trace .. 'i2 '
    end
    function outer()
      trace = trace .. 'o1 '
      coroutine.yield(coroutine.create(inner))
      trace = trace .. 'o2 '
      coroutine.yield()
      trace = trace .. 'o3'
    end
  )"));
  world->setTimeScale(0.0f);  // real-time waits ignore the time scale
  auto handle = start("outer");
  EXPECT_EQ(trace(), "o1 i1 ");
  world.stepFor(0.5);
  EXPECT_EQ(trace(), "o1 i1 ");
  ASSERT_TRUE(world.stepUntil([&] { return trace().find("i2") != std::string::npos; }));
  EXPECT_GE(world->realtimeSinceStartup(), 1.0);
  EXPECT_EQ(trace(), "o1 i1 i2 o2 ");
  world.step();
  EXPECT_EQ(trace(), "o1 i1 i2 o2 o3");
  EXPECT_TRUE(handle.done());
}

TEST_F(ScriptRoutineTest, ScaledWaitsFollowGameTime) {
  ASSERT_TRUE(domain.run("trace = '' function r() coroutine.yield(engine.Wait.seconds(1)) trace = 'done' end"));
  world->setTimeScale(2.0f);
  start("r");
  world.stepFor(0.4);
  EXPECT_EQ(trace(), "");
  world.stepFor(0.2);
  EXPECT_EQ(trace(), "done");
}

TEST_F(ScriptRoutineTest, AnErrorEndsTheRoutineAndIsLogged) {
  ASSERT_TRUE(domain.run("function bad() coroutine.yield() error('routine broke') end"));
  engine::LogCapture log;
  lua_State* L = domain.state();
  lua_getglobal(L, "bad");
  auto body = ScriptRoutine::from(L, -1);
  lua_pop(L, 1);
  auto handle = runner->startRoutine(body);
  world.step();
  EXPECT_TRUE(handle.done());
  EXPECT_TRUE(log.contains("routine broke"));
  EXPECT_TRUE(log.contains("stack traceback:"));
  EXPECT_FALSE(body->canContinue());
  EXPECT_FALSE(body->step());
}

TEST_F(ScriptRoutineTest, YieldingSomethingThatIsNoWaitEndsTheRoutine) {
  ASSERT_TRUE(domain.run("trace = '' function odd() coroutine.yield('soon') trace = 'resumed' end"));
  engine::LogCapture log;
  auto handle = start("odd");
  world.steps(2);
  EXPECT_TRUE(handle.done());
  EXPECT_EQ(trace(), "");
  EXPECT_TRUE(log.contains("it yielded no wait"));
}

TEST_F(ScriptRoutineTest, AFinishedCoroutineCannotContinue) {
  ASSERT_TRUE(domain.run("co = coroutine.create(function() end) coroutine.resume(co)"));
  lua_State* L = domain.state();
  lua_getglobal(L, "co");
  auto body = ScriptRoutine::from(L, -1);
  lua_pop(L, 1);
  EXPECT_FALSE(body->step());
  EXPECT_FALSE(body->canContinue());
}

}  // namespace
}  // namespace harbor::script
