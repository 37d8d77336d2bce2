// GameObjectExtension.GetOrAddComponent from scripts, over the add- and get-component calls
// that scripts make on scene objects: host component types and script component classes.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include <lua.hpp>

#include "app/bind_all.h"
#include "platform/engine/console_log.h"
#include "platform/engine/physics.h"
#include "platform/script/binding.h"
#include "platform/script/domain.h"
#include "scene/scene_bindings.h"
#include "scene/scene_hooks.h"
#include "scripthost/component_adapters.h"
#include "scripthost/platform_bindings.h"
#include "support/virtual_world.h"

namespace harbor::scripthost {
struct ILScriptBinderTestAccess {
  static void reset() { ILScriptBinder::reset(); }
};
}  // namespace harbor::scripthost

namespace harbor {
namespace {

using scripthost::ILScriptBinder;
using scripthost::ILScriptBinderTestAccess;

class ComponentBindingsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    scripthost::ILMonoBehaviourAdapter::Register(domain);
    scripthost::ILBaseBehaviourAdapter::Register(domain);
    scripthost::bindEngine(domain);
    bindScene(domain);
    scripthost::ILGetAddComponent::Bind(domain);
    script::bindClass<ComponentBindingsTest>(domain, "Scene").staticMethod("object", [this] { return obj.get(); });
    ASSERT_TRUE(domain.run(R"(
      Tag = class('Tag', engine.Component)
      function Tag:Awake() awoken = (awoken or 0) + 1 end
      Step = class('Step', host.BaseBehaviour)
      function getOrAdd(T) return host.GameObjectExtension.GetOrAddComponent(host.Scene.object(), T) end
    )"));
  }

  testing::VirtualWorld world;
  script::Domain domain;
  engine::Ref<engine::SceneObject> obj = world.createObject("holder");
};

TEST_F(ComponentBindingsTest, GetOrAddComponentFindsOrAddsOne) {
  struct Case {
    const char* type;
    const char* check;  // Lua, after two calls gave a and b
  };
  const Case cases[] = {
      {"host.MonoBehaviourHook", "a ~= nil and a == b and a == host.Scene.object():GetComponent(host.MonoBehaviourHook)"},
      {"Tag", "a ~= nil and a == b and awoken == 1 and getmetatable(a) == Tag"},
      {"Step", "a ~= nil and a == b and getmetatable(a) == Step"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    EXPECT_TRUE(domain.run(std::string("local a = getOrAdd(") + c.type + ") local b = getOrAdd(" + c.type +
                           ") assert(" + c.check + ")"));
  }
  EXPECT_EQ(obj->getComponents<MonoBehaviourHook>().size(), 1u);
}

TEST_F(ComponentBindingsTest, GetOrAddComponentAddsAnewOnceTheOldOneIsGone) {
  // The old component's address may be reused by the new one, so it is followed by a Ref.
  engine::Ref<MonoBehaviourHook> old(&obj->addComponent<MonoBehaviourHook>());
  engine::destroy(old.get());
  world.step();
  ASSERT_FALSE(old);
  ASSERT_TRUE(domain.run("fresh = getOrAdd(host.MonoBehaviourHook) assert(fresh ~= nil)"));
  ASSERT_EQ(obj->getComponents<MonoBehaviourHook>().size(), 1u);
  EXPECT_FALSE(old);
}

TEST_F(ComponentBindingsTest, GetOrAddComponentKeepsTheCallsErrors) {
  struct Case {
    const char* call;
    const char* error;
  };
  const Case cases[] = {
      {"host.GameObjectExtension.GetOrAddComponent(nil, Tag)", "scene object expected"},
      {"getOrAdd(nil)", "class expected"},
      {"getOrAdd(class('Plain'))", "deriving from engine.Component"},
      {"getOrAdd(engine.SceneObject)", "deriving from engine.Component"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.call);
    EXPECT_TRUE(domain.run(std::string("local ok, err = pcall(function() return ") + c.call +
                           " end) assert(not ok and tostring(err):find('" + c.error + "', 1, true), tostring(err))"));
  }
}

// Through the application's Bind in play mode: the base-behaviour adapter at its slot, the
// redirections and the scene's GetOrAddComponent.
TEST(ComponentBindingsBindTest, BindMakesBaseBehaviourScriptsAndHostComponentsAddable) {
  testing::VirtualWorld world;
  ILScriptBinderTestAccess::reset();
  app::InstallBindings();
  auto domain = std::make_shared<script::Domain>();
  {
    engine::LogCapture quiet;
    ASSERT_TRUE(ILScriptBinder::Bind(domain));
  }
  auto holder = world.createObject("holder");
  script::Stack<engine::Ref<engine::SceneObject>>::push(domain->state(), holder);
  lua_setglobal(domain->state(), "holder");
  EXPECT_TRUE(domain->run(R"(
    Walker = class('Walker', host.BaseBehaviour)
    function Walker:Awake() awoken = (awoken or 0) + 1 end
    local w = host.GameObjectExtension.GetOrAddComponent(holder, Walker)
    assert(awoken == 1 and holder:GetComponent(Walker) == w)
    local c = host.GameObjectExtension.GetOrAddComponent(holder, engine.Collider)
    assert(c ~= nil and holder:GetComponent(engine.Collider) == c)
  )"));
  EXPECT_EQ(holder->getComponents<engine::Collider>().size(), 1u);
  domain.reset();
  ILScriptBinderTestAccess::reset();
}

}  // namespace
}  // namespace harbor
