/*
 * Checks the resource cache as scripts see it through host.ResManager, host.ResPriority and the
 * component types. A test runs script chunks in one domain whose globals survive from chunk to
 * chunk, so one chunk can start a request, the world is stepped, and a later chunk asserts on what
 * the callback stored. The C++ side reads references and the log to confirm that script calls
 * reach the same cache.
 */
#include "resources/res_manager_bindings.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/script/domain.h"
#include "support/rescache_fixture.h"

namespace harbor {
namespace {

using testing::ResCacheWorld;

class ResManagerBindingsTest : public ::testing::Test, public ResCacheWorld {
 protected:
  // The body runs after the domain member is built, although it is declared further down. Being a
  // member, the domain is also destroyed before the world base class.
  ResManagerBindingsTest() { bindResourceCache(domain); }
  bool run(const std::string& code) { return domain.run(code, "test"); }
  script::Domain domain;
};

TEST_F(ResManagerBindingsTest, ScriptRequestsInstantiatesReturnsAndThePolicyUnloads) {
  addBundle("hero");
  // References on hero: take 1, park 2, return 1; the parked copy comes back with its reference,
  // so returning it gives 0; the text asset adds 1 and gives it back. An error in a callback is
  // logged rather than raised here, so result.done is set last to prove that the callback ran to
  // its end.
  ASSERT_TRUE(run(R"(
    local rm = host.ResManager.Singleton
    result = {}
    rm:Request("hero", function(name)
      local go = rm:GetLoadedObj(name)
      result.name = go.name
      rm:RecycleObj(go)
      rm:ReturnObj(name)
      result.pooled = rm:HasCache(name)
      local again = rm:GetLoadedObj(name)
      result.active = again.activeSelf
      rm:ReturnObj(name)
      local text = rm:GetLoadedObj(name, name .. ".txt", engine.AssetType.Text)
      result.text = text.text
      rm:ReturnObj(name)
      result.done = true
    end, host.ResPriority.Async)
  )"));
  ASSERT_TRUE(world.stepUntil([&] { return loaded("hero"); }));
  ASSERT_TRUE(run(R"(
    assert(result.done and result.name == "hero" and result.pooled and result.active)
    assert(result.text == "text of hero")
  )"));
  EXPECT_EQ(refs("hero"), 0);
  world.step(700.0f);
  // hero was the first new load; the 20th runs the default policy, which unloads it.
  ASSERT_TRUE(run(R"(
    local rm = host.ResManager.Singleton
    for i = 1, 18 do rm:Request("missing" .. i, nil, host.ResPriority.Sync) end
    assert(rm:IsResLoaded("hero"))
    rm:Request("missing19", nil, host.ResPriority.Sync)
    assert(not rm:IsResLoaded("hero"))
  )"));
}

TEST_F(ResManagerBindingsTest, ScriptCallbacksForAssetsAndPoliciesAndTheirErrors) {
  addBundle("hero");
  // The failing callback runs inside its Request call because hero is loaded already. Its error
  // must not end the chunk, or the two asserts after it would not run. A nil asset type reaches
  // the asset callback as nil.
  ASSERT_TRUE(run(R"(
    local rm = host.ResManager.Singleton
    rm:SetGCPolicy(function() policyRuns = (policyRuns or 0) + 1 end)
    rm:Request("hero", nil, host.ResPriority.Sync)
    rm:GetLoadedObjSync("hero", "hero.txt", nil, function(res, dep, t)
      seen = res .. "/" .. dep .. "/" .. tostring(t)
    end)
    rm:Request("hero", function() error("script broke") end)
    assert(rm:LoadEditorAsset("x") == nil)
    assert(not rm:HasCache("hero"))
  )"));
  // run returns false while the assert fails, so this polls the script global until the asset
  // callback has set it.
  ASSERT_TRUE(world.stepUntil([&] { return domain.run("assert(seen == 'hero/hero.txt/nil')"); }));
  // The policy runs for new loads; the second request found hero loaded and did not add a run.
  EXPECT_TRUE(run("assert(policyRuns == 1)"));
  EXPECT_TRUE(log.contains("script broke"));
  // Bad arguments raise script errors, not crashes.
  EXPECT_FALSE(run("host.ResManager.Singleton:GetLoadedObj('hero', 'x', 99)"));
  EXPECT_FALSE(run("host.ResManager.Singleton:Request(5)"));
}

TEST_F(ResManagerBindingsTest, NilNamesAreReportedAsEmptyAndTheScriptGoesOn) {
  // A nil name becomes an empty string at the binding, so the calls take the cache's own
  // empty-name path instead of raising a script error. The Request callback still runs at once,
  // with "".
  ASSERT_TRUE(run(R"(
    local rm = host.ResManager.Singleton
    rm:ReturnObj(nil)
    rm:GCObj(nil)
    rm:AddConstRes(nil)
    assert(rm:LoadObjSync(nil) == nil)
    assert(not rm:IsResLoaded(nil) and not rm:HasCache(nil))
    rm:Request(nil, function(name) requested = name end)
    assert(requested == "")
  )"));
  for (const char* text : {"ResManager.ReturnObj 资源名字为空", "ResManager.GCObj 资源名字为空",
                           "ResManager.AddConstRes 资源名字为空", "ResManager.LoadObjSync 资源名字为空",
                           "ResManager.Request 资源名字为空"}) {
    EXPECT_TRUE(log.contains(text)) << text;
  }
}

TEST_F(ResManagerBindingsTest, PriorityNamesAndComponentFields) {
  // Scripts may pass plain numbers, so these values are part of the script interface: renumbering
  // the C++ enum would change what they request.
  EXPECT_TRUE(run(R"(
    local P = host.ResPriority
    assert(P.Sync == 5 and P.Async == 4 and P.Frame == 3 and P.Slow == 2)
    assert(host.GoLoader and host.ShaderList)
  )"));
}

}  // namespace
}  // namespace harbor
