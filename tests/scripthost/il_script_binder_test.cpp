#include "scripthost/il_script_binder.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <regex>
#include <string>
#include <vector>

#include <lua.hpp>

#include "platform/engine/application.h"
#include "platform/engine/console_log.h"
#include "platform/script/delegate_manager.h"
#include "platform/script/script_pack.h"
#include "scripthost/host_callbacks.h"
#include "support/virtual_world.h"

namespace harbor::scripthost {

struct ILScriptBinderTestAccess {
  static void reset() { ILScriptBinder::reset(); }
};

namespace {

using script::Domain;
using script::Value;

class ILScriptBinderTest : public ::testing::Test {
 protected:
  void SetUp() override { ILScriptBinderTestAccess::reset(); }
  void TearDown() override { ILScriptBinderTestAccess::reset(); }

  static std::shared_ptr<Domain> domainWith(const std::string& code) {
    auto domain = std::make_shared<Domain>();
    EXPECT_TRUE(domain->loadPack(code, "pack"));
    return domain;
  }
  // Puts the script function `code` (an expression) on top of the domain's stack.
  static void pushFunction(Domain& domain, const std::string& code) {
    lua_State* L = domain.state();
    ASSERT_EQ(luaL_loadstring(L, ("return " + code).c_str()), LUA_OK);
    ASSERT_EQ(lua_pcall(L, 0, 1, 0), LUA_OK);
  }
};

TEST_F(ILScriptBinderTest, OutsidePlayModeRegistersDelegatesOnlyAndLogsNothing) {
  ASSERT_FALSE(engine::Application::isPlaying());
  std::vector<std::string> order;
  ILScriptBinder::SetAdapter("ILMonoBehaviourAdapter", [&](Domain&) { order.push_back("adapter"); });
  ILScriptBinder::SetComponentRedirections([&](Domain&) { order.push_back("redirections"); });
  ILScriptBinder::SetGeneratedBindings({{"core", [&](Domain&) { order.push_back("bindings"); }}});
  auto domain = std::make_shared<Domain>();
  engine::LogCapture log;
  ASSERT_TRUE(ILScriptBinder::Bind(domain));
  EXPECT_EQ(order, std::vector<std::string>{"adapter"});
  EXPECT_TRUE(log.entries().empty());
  EXPECT_EQ(ILScriptBinder::myAppDomain(), domain.get());
  const script::DelegateManager& delegates = domain->delegateManager();
  EXPECT_FALSE(delegates.signatures().empty());
  EXPECT_TRUE(delegates.hasConverter<ListItemProvider>());
  EXPECT_TRUE(delegates.hasConverter<Comparison<int>>());
}

TEST_F(ILScriptBinderTest, InPlayModeRunsEveryStepInOrderAndLogsTheBindingTime) {
  testing::VirtualWorld world;
  std::vector<std::string> order;
  ILScriptBinder::SetAdapter("ILCoroutineAdapter", [&](Domain&) { order.push_back("coroutine adapter"); });
  ILScriptBinder::SetAdapter("ILGLabelAdapter", [&](Domain&) { order.push_back("label adapter"); });
  ILScriptBinder::SetComponentRedirections([&](Domain& d) {
    order.push_back("redirections");
    // The delegates come after: nothing is registered yet.
    EXPECT_TRUE(d.delegateManager().signatures().empty());
  });
  ILScriptBinder::SetGeneratedBindings({{"core", [&](Domain&) { order.push_back("core"); }},
                                        {"net", [&](Domain&) { order.push_back("net"); }}});
  engine::LogCapture log;
  ASSERT_TRUE(ILScriptBinder::Bind(std::make_shared<Domain>()));
  EXPECT_EQ(order, (std::vector<std::string>{"coroutine adapter", "label adapter", "redirections", "core", "net"}));
  auto lines = log.texts(engine::LogType::Info);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_TRUE(std::regex_match(lines[0], std::regex(R"(Binding Wrap time > [0-9][0-9.e+-]*s)"))) << lines[0];
}

TEST_F(ILScriptBinderTest, FailingStepIsLoggedWithTracebackAndEndsBind) {
  testing::VirtualWorld world;
  struct Case {
    const char* name;
    std::function<void(Domain&)> step;
    const char* message;
  };
  const Case cases[] = {
      {"host exception", [](Domain&) { throw std::runtime_error("no such class"); }, "no such class"},
      {"interpreter error", [](Domain& d) { luaL_error(d.state(), "bad binding %d", 7); }, "bad binding 7"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    bool after = false;
    ILScriptBinder::SetGeneratedBindings({{"broken", c.step}, {"after", [&](Domain&) { after = true; }}});
    auto domain = std::make_shared<Domain>();
    engine::LogCapture log;
    EXPECT_FALSE(ILScriptBinder::Bind(domain));
    EXPECT_FALSE(after);
    EXPECT_TRUE(domain->delegateManager().signatures().empty());
    auto errors = log.texts(engine::LogType::Error);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("Bind failed at bindings broken: "), std::string::npos) << errors[0];
    EXPECT_NE(errors[0].find(c.message), std::string::npos) << errors[0];
    EXPECT_NE(errors[0].find("stack traceback"), std::string::npos) << errors[0];
  }
}

TEST_F(ILScriptBinderTest, ConvertersCallTheScriptFunctionAndReturnItsResultUnchanged) {
  auto domain = std::make_shared<Domain>();
  ASSERT_TRUE(ILScriptBinder::Bind(domain));
  lua_State* L = domain->state();
  pushFunction(*domain, "function(i) seen = i return 'ui://pkg/item' .. i end");
  std::optional<ListItemProvider> provider = domain->delegateManager().convert<ListItemProvider>(L, -1);
  lua_pop(L, 1);
  ASSERT_TRUE(provider && *provider);
  EXPECT_EQ((*provider)(3), "ui://pkg/item3");
  lua_getglobal(L, "seen");
  EXPECT_EQ(lua_tointeger(L, -1), 3);
  lua_pop(L, 1);

  pushFunction(*domain, "function(a, b) return a - b end");
  auto ints = domain->delegateManager().convert<Comparison<int>>(L, -1);
  auto longs = domain->delegateManager().convert<Comparison<std::int64_t>>(L, -1);
  lua_pop(L, 1);
  pushFunction(*domain, "function(a, b) return #a - #b end");
  auto texts = domain->delegateManager().convert<Comparison<std::string>>(L, -1);
  lua_pop(L, 1);
  ASSERT_TRUE(ints && longs && texts);
  for (int d : {-5, 0, 9}) {
    SCOPED_TRACE(d);
    EXPECT_EQ((*ints)(d, 0), d);
    EXPECT_EQ((*longs)(std::int64_t{1} << 40, (std::int64_t{1} << 40) - d), d);
    EXPECT_EQ((*texts)(std::string(10 + d, 'x'), std::string(10, 'y')), d);
  }
}

TEST_F(ILScriptBinderTest, SecondBindReplacesTheDomainForCallsByName) {
  auto first = domainWith("local G = class('Glue') function G.Which(n) return 'first ' .. n end");
  auto second = domainWith("local G = class('Glue') function G.Which(n) return 'second ' .. n end");
  ASSERT_TRUE(ILScriptBinder::Bind(first));
  Value arg[] = {Value(1)};
  EXPECT_EQ(*ILScriptBinder::InvokeStatic("Glue", "Which", arg).result.get<std::string>(), "first 1");
  std::weak_ptr<Domain> old = first;
  first.reset();
  ASSERT_TRUE(ILScriptBinder::Bind(second));
  EXPECT_EQ(ILScriptBinder::myAppDomain(), second.get());
  EXPECT_TRUE(old.expired());
  EXPECT_EQ(*ILScriptBinder::InvokeStatic("Glue", "Which", arg).result.get<std::string>(), "second 1");
}

TEST_F(ILScriptBinderTest, CallByNameWithoutDomainOrTargetFailsLogged) {
  engine::LogCapture log;
  EXPECT_FALSE(ILScriptBinder::InvokeStatic("GameManager", "Initialize").ok);
  EXPECT_TRUE(log.contains("no script domain is bound"));
  ASSERT_TRUE(ILScriptBinder::Bind(domainWith("local G = class('Glue')")));
  EXPECT_FALSE(ILScriptBinder::InvokeStatic("Glue", "Missing").ok);
  EXPECT_FALSE(ILScriptBinder::InvokeStatic("Nobody", "Initialize").ok);
}

TEST_F(ILScriptBinderTest, HandOverLoadsThePackBindsAndCallsTheEntry) {
  testing::VirtualWorld world;
  bool bound = false;
  ILScriptBinder::SetGeneratedBindings({{"probe", [&](Domain& d) {
                                           bound = true;
                                           d.run("host.Probe = 'bound'");
                                         }}});
  std::string pack = script::buildScriptPack({
      {"game_manager", "local GameManager = class('GameManager')\n"
                       "function GameManager.Initialize(launcher, debug)\n"
                       "  received = { launcher = launcher, debug = debug, probe = host.Probe }\n"
                       "end\n"},
  });
  auto bytes = std::span(reinterpret_cast<const std::uint8_t*>(pack.data()), pack.size());
  auto domain = ILScriptBinder::LoadAssembly(bytes);
  ASSERT_TRUE(domain);
  ASSERT_TRUE(ILScriptBinder::Bind(domain));
  EXPECT_TRUE(bound);
  ASSERT_TRUE(ILScriptBinder::InvokeEntry(Value("launcher"), true));
  ASSERT_TRUE(domain->run("assert(received.launcher == 'launcher' and received.debug == true and received.probe == 'bound')"));

}

TEST_F(ILScriptBinderTest, FailingEntryIsLoggedWithTraceback) {
  ASSERT_TRUE(ILScriptBinder::Bind(domainWith(
      "local GameManager = class('GameManager') function GameManager.Initialize() error('no tables') end")));
  engine::LogCapture log;
  EXPECT_FALSE(ILScriptBinder::InvokeEntry(Value(), false));
  EXPECT_TRUE(log.contains("no tables"));
  EXPECT_TRUE(log.contains("stack traceback"));
}

TEST_F(ILScriptBinderTest, BadPackGivesNoDomain) {
  engine::LogCapture log;
  const std::string packs[] = {"", "class('A'", "\x1bLua"};
  for (const std::string& pack : packs) {
    SCOPED_TRACE(pack);
    EXPECT_FALSE(ILScriptBinder::LoadAssembly(std::span(reinterpret_cast<const std::uint8_t*>(pack.data()), pack.size())));
  }
  EXPECT_EQ(log.count(engine::LogType::Error), 3u);
}

}  // namespace
}  // namespace harbor::scripthost
