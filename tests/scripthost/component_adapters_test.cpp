// Script classes as scene components: added and found by scripts, given the engine's callbacks.

#include "scripthost/component_adapters.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/engine/console_log.h"
#include "platform/engine/device.h"
#include "platform/engine/physics.h"
#include "platform/script/binding.h"
#include "platform/script/domain.h"
#include "scene/scene_hooks.h"
#include "scripthost/platform_bindings.h"
#include "support/virtual_world.h"

namespace harbor::scripthost {
namespace {

class ComponentAdaptersTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ILMonoBehaviourAdapter::Register(domain);
    ILBaseBehaviourAdapter::Register(domain);
    bindEngine(domain);
    ILGetAddComponent::Bind(domain);
    script::bindClass<ComponentAdaptersTest>(domain, "Scene")
        .staticMethod("object", [this] { return obj.get(); })
        .staticMethod("plain", [] { return 1; })
        .staticMethod("behaviour", [](BaseBehaviour&) { return true; }, {"behaviour"});
    // One fixed step per frame of a second; the shorter frames bring none.
    world->physics().setMaximumDeltaTime(1);
    world->physics().setFixedDeltaTime(1);
    ASSERT_TRUE(domain.run(R"(
      calls = {}
      -- A contact by the other side's name, a collider by its name, anything else as text.
      local function describe(arg)
        if type(arg) ~= 'userdata' then return tostring(arg) end
        local ok, other = pcall(function() return arg.other end)
        if ok and other then return 'contact with ' .. other.name end
        return arg.name
      end
      local function log(name) return function(self, ...)
        local arg = ...
        calls[#calls + 1] = arg == nil and name or (name .. ' ' .. describe(arg))
      end end
      Probe = class('Probe', engine.Component)
      for _, n in ipairs({'Awake', 'Start', 'OnEnable', 'OnDisable', 'OnCollisionEnter', 'OnCollisionExit',
                          'OnCollisionStay', 'OnTriggerEnter', 'OnTriggerStay', 'OnTriggerExit',
                          'OnApplicationPause', 'Update', 'FixedUpdate', 'LateUpdate', 'OnDestroy'}) do
        Probe[n] = log(n)
      end
      Bumper = class('Bumper', engine.Component)
      function Bumper:OnCollisionStay(contact) stays = (stays or 0) + 1 end
      function Bumper:OnCollisionExit(contact) exits = (exits or 0) + 1 end
      Walker = class('Walker', host.BaseBehaviour)
      function Walker:Awake() walkerAwake = (walkerAwake or 0) + 1 end
      function Walker:Update() walked = (walked or 0) + 1 end
      Mover = class('Mover', engine.Component)
      function Mover:Update() moved = (moved or 0) + 1 end
      SubProbe = class('SubProbe', Probe)
      Echo = class('Echo', engine.Component)
      -- Back into the host's OnMsg, as a host relay would call it.
      function Echo:OnMsg(text) heard = (heard or 0) + 1 engine.ScriptComponent.OnMsg(self, text) end
      Broken = class('Broken', engine.Component)
      function Broken:Awake() error('no awake today') end
      function joined() return table.concat(calls, ',') end
    )"));
  }

  std::string calls() {
    std::string out;
    EXPECT_TRUE(domain.run("result = joined()"));
    lua_getglobal(domain.state(), "result");
    out = lua_tostring(domain.state(), -1);
    lua_pop(domain.state(), 1);
    return out;
  }
  void clearCalls() { ASSERT_TRUE(domain.run("calls = {}")); }

  testing::VirtualWorld world;
  script::Domain domain;
  engine::Ref<engine::SceneObject> obj = world.createObject("host");
};

TEST_F(ComponentAdaptersTest, EngineCallbacksReachTheScript) {
  ASSERT_TRUE(domain.run("probe = host.Scene.object():AddComponent(Probe)"));
  // Awake once the script is linked; the first enabling is not forwarded.
  EXPECT_EQ(calls(), "Awake");
  auto& own = obj->addComponent<engine::Collider>();
  auto rock = world.createObject("rock");
  auto& other = rock->addComponent<engine::Collider>();
  engine::Physics& physics = world->physics();
  struct Case {
    const char* what;
    std::function<void()> trigger;
    const char* expected;
  };
  const Case cases[] = {
      {"frame", [&] { world.step(); }, "Start,Update,LateUpdate"},
      {"next frame", [&] { world.step(); }, "Update,LateUpdate"},
      {"fixed step", [&] { world.step(1); }, "FixedUpdate,Update,LateUpdate"},
      {"contact begins", [&] { physics.beginContact(own, other); }, "OnCollisionEnter contact with rock"},
      {"contact lasts", [&] { world.step(1); }, "FixedUpdate,OnCollisionStay contact with rock,Update,LateUpdate"},
      {"contact ends", [&] { physics.endContact(other, own); }, "OnCollisionExit contact with rock"},
      {"trigger entered", [&] { physics.beginOverlap(own, other); }, "OnTriggerEnter rock"},
      {"trigger stays", [&] { world.step(1); }, "FixedUpdate,OnTriggerStay rock,Update,LateUpdate"},
      {"trigger left", [&] { physics.endOverlap(own, other); }, "OnTriggerExit rock"},
      {"disable", [&] { ASSERT_TRUE(domain.run("probe.enabled = false")); }, "OnDisable"},
      {"enable", [&] { ASSERT_TRUE(domain.run("probe.enabled = true")); }, "OnEnable"},
      {"pause", [] { engine::SendApplicationPause(true); }, "OnApplicationPause true"},
      {"destroy", [&] { engine::destroy(obj.get()); world.step(); }, "Update,LateUpdate,OnDisable,OnDestroy"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    clearCalls();
    c.trigger();
    EXPECT_EQ(calls(), c.expected);
  }
}

TEST_F(ComponentAdaptersTest, ContactOverThreeStepsStaysThriceAndEndsOnce) {
  ASSERT_TRUE(domain.run("host.Scene.object():AddComponent(Bumper)"));
  auto& own = obj->addComponent<engine::Collider>();
  auto wall = world.createObject("wall");
  auto& other = wall->addComponent<engine::Collider>();
  world->physics().beginContact(other, own);
  world.steps(3, 1);
  world->physics().endContact(own, other);
  world.steps(2, 1);
  ASSERT_TRUE(domain.run("assert(stays == 3, tostring(stays)) assert(exits == 1, tostring(exits))"));
}

TEST_F(ComponentAdaptersTest, BaseBehaviourScriptsArePlainComponents) {
  ASSERT_TRUE(domain.run(R"(
    local o = host.Scene.object()
    walker = o:AddComponent(Walker)
    assert(walkerAwake == 1 and o:GetComponent(Walker) == walker)
  )"));
  world.steps(2);
  ASSERT_TRUE(domain.run("assert(walked == 2, tostring(walked))"));
  // Its host box is the plain component: refused where a BaseBehaviour is expected.
  for (const char* value : {"walker", "Walker.new()"}) {
    SCOPED_TRACE(value);
    EXPECT_TRUE(domain.run(std::string("local ok, err = pcall(host.Scene.behaviour, ") + value +
                           ") assert(not ok and tostring(err):find('BaseBehaviour expected', 1, true), tostring(err))"));
  }
}

TEST_F(ComponentAdaptersTest, UpdateWithoutStartAndOnMsgReentry) {
  ASSERT_TRUE(domain.run("host.Scene.object():AddComponent(Mover) echo = host.Scene.object():AddComponent(Echo)"));
  world.steps(2);
  ASSERT_TRUE(domain.run("assert(moved == 2, tostring(moved)) engine.ScriptComponent.OnMsg(echo, 'hi') assert(heard == 1, tostring(heard))"));
}

TEST_F(ComponentAdaptersTest, AwakeOnceAfterAddingToAnInactiveObject) {
  obj->setActive(false);
  ASSERT_TRUE(domain.run("host.Scene.object():AddComponent(Probe)"));
  EXPECT_EQ(calls(), "Awake");
  clearCalls();
  obj->setActive(true);
  EXPECT_EQ(calls(), "OnEnable");
}

TEST_F(ComponentAdaptersTest, AwakeErrorReachesTheCallingScript) {
  ASSERT_TRUE(domain.run(R"(
    local ok, err = pcall(function() return host.Scene.object():AddComponent(Broken) end)
    assert(not ok and tostring(err):find('no awake today'), tostring(err))
  )"));
}

TEST_F(ComponentAdaptersTest, GetComponentFindsTheExactScriptClass) {
  ASSERT_TRUE(domain.run("probe = host.Scene.object():AddComponent(SubProbe)"));
  struct Case {
    const char* call;
    const char* expected;  // a Lua expression on r
  };
  const Case cases[] = {
      {"o:GetComponent(SubProbe)", "r == probe"},
      {"o:GetComponent(Probe)", "r == nil"},        // exact type only
      {"o:GetComponent(SubProbe, Probe)", "n == 0"},  // two type arguments: nothing pushed
      {"o:AddComponent(SubProbe, Probe)", "n == 0"},
      {"o:GetComponent(engine.Collider)", "r == nil"},  // host types: the engine's answer
      {"o:AddComponent(engine.Collider)", "n == 1 and r == o:GetComponent(engine.Collider) and r.isTrigger == false"},
      {"o:GetComponent(engine.Transform)", "r == o.transform"},
      {"o:GetComponent(engine.Component)", "r == o.transform"},  // the engine's order: the transform first
      {"o:GetComponent(engine.Collider, engine.Transform)", "n == 0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.call);
    EXPECT_TRUE(domain.run(std::string("local o = host.Scene.object() local function pack(...) return select('#', ...), ... end "
                                       "local n, r = pack(") + c.call + ") assert(" + c.expected + ")"));
  }
  struct Bad {
    const char* call;
    const char* error;
  };
  const Bad bad[] = {
      {"engine.SceneObject.AddComponent(42, Probe)", "NullReferenceException"},
      {"host.Scene.object():AddComponent(nil)", "class expected"},
      {"host.Scene.object():AddComponent(class('Plain'))", "deriving from engine.Component"},
      {"host.Scene.object():AddComponent(42)", "class expected"},
      {"host.Scene.object():GetComponent(nil)", "class expected"},
      {"host.Scene.object():AddComponent(engine.SceneObject)", "deriving from engine.Component"},
      {"host.Scene.object():GetComponent(engine.SceneObject)", "deriving from engine.Component"},
      {"host.Scene.object():AddComponent(engine.Transform)", "cannot be added on its own"},
      {"host.Scene.object():AddComponent(engine.Component)", "cannot be added on its own"},
      {"engine.SceneObject.GetComponent(host.Scene.plain(), engine.Collider)", "NullReferenceException"},
  };
  for (const Bad& b : bad) {
    SCOPED_TRACE(b.call);
    EXPECT_TRUE(domain.run(std::string("local ok, err = pcall(function() return ") + b.call +
                           " end) assert(not ok and tostring(err):find('" + b.error + "', 1, true), tostring(err))"));
  }
}

TEST_F(ComponentAdaptersTest, ComponentMadeWithNewGetsNoCallbacks) {
  ASSERT_TRUE(domain.run("loose = Probe.new()"));
  world.steps(2);
  EXPECT_EQ(calls(), "");
}

}  // namespace
}  // namespace harbor::scripthost
