#include "platform/script/domain.h"

#include <gtest/gtest.h>

#include <lua.hpp>

#include "platform/engine/console_log.h"

namespace harbor::script {
namespace {

using engine::LogCapture;
using engine::LogType;

TEST(Domain, LoadsPacksOrRefusesThemWithALoggedError) {
  struct Case {
    const char* name;
    std::string text;
    bool loaded;
    const char* logged;
  };
  const Case cases[] = {
      {"script", "local A = class('A') function A.Ping() return 1 end", true, nullptr},
      {"modules", "return { modules = { a = \"local b = require('b') local A = class('A') A.value = b\", b = 'return 7' } }", true,
       nullptr},
      {"syntax error", "class('A'", false, "Failed to load script pack 'pack': "},
      {"empty", "", false, "the pack is empty"},
      {"blank", " \n\t", false, "the pack is empty"},
      {"binary chunk", std::string("\x1bLua\x54\x00", 6), false, "binary chunks are refused"},
      {"error at load", "error('boom')", false, "boom"},
      {"module error at load", "return { modules = { a = \"error('inner boom')\" } }", false, "module 'a'"},
      {"missing module", "return { modules = { a = \"require('nope')\" } }", false, "no module 'nope' in the script pack"},
      {"require reaches no files", "return { modules = { a = \"require('os')\", b = \"require('lfs')\" } }", false,
       "no module 'lfs'"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    LogCapture log;
    Domain domain;
    EXPECT_EQ(domain.loadPack(c.text, "pack"), c.loaded);
    if (c.logged) {
      EXPECT_TRUE(log.contains(c.logged)) << (log.entries().empty() ? "" : log.entries().back().text);
      EXPECT_EQ(log.count(LogType::Error), 1u);
    } else {
      EXPECT_EQ(log.count(LogType::Error), 0u) << log.entries().front().text;
    }
  }
}

TEST(Domain, ModulesOfAPackAreRequiredInNameOrderAndOnce) {
  Domain domain;
  ASSERT_TRUE(domain.loadPack(
      "return { modules = { b = \"order = (order or '') .. 'b'\", a = \"order = (order or '') .. 'a' require('b')\" } }",
      "pack"));
  lua_State* L = domain.state();
  lua_getglobal(L, "order");
  EXPECT_STREQ(lua_tostring(L, -1), "ab");
  lua_pop(L, 1);
}

TEST(Domain, StaticCallsByNameReportFailuresAndTheCallerGoesOn) {
  Domain domain;
  ASSERT_TRUE(domain.loadPack(R"(
    local GameManager = class('GameManager')
    function GameManager.Initialize(root, debug) seen = {root, debug} return 'started' end
    function GameManager.Fail() error('script failure') end
    function GameManager.Count(...) return select('#', ...) end
    function GameManager.Echo(x) return x end
  )", "pack"));
  struct Case {
    const char* name;
    const char* type;
    const char* method;
    std::vector<Value> args;
    bool ok;
    const char* logged;
  };
  const Case cases[] = {
      {"call", "GameManager", "Initialize", {Value("root"), Value(true)}, true, nullptr},
      {"missing type", "Nope", "Initialize", {}, false, "Failed to invoke 'Nope.Initialize': no script type 'Nope'."},
      {"missing method", "GameManager", "Nope", {}, false, "has no static method 'Nope'"},
      {"nil arguments", "GameManager", "Count", {Value(), Value()}, true, nullptr},
      {"script error", "GameManager", "Fail", {}, false, "script failure"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    LogCapture log;
    CallResult r = domain.invokeStatic(c.type, c.method, c.args);
    EXPECT_EQ(r.ok, c.ok);
    if (c.logged) EXPECT_TRUE(log.contains(c.logged));
    else EXPECT_EQ(log.count(LogType::Error), 0u);
    EXPECT_EQ(lua_gettop(domain.state()), 0);
  }
  LogCapture log;
  EXPECT_TRUE(domain.invokeStatic("GameManager", "Fail").ok == false);
  EXPECT_TRUE(log.contains("stack traceback:"));
  EXPECT_EQ(*domain.invokeStatic("GameManager", "Count", {Value(), Value(), Value()}).result.get<std::int64_t>(), 3);
}

TEST(Domain, IntegersCrossExactlyBothWays) {
  Domain domain;
  ASSERT_TRUE(domain.loadPack("local M = class('M') function M.Echo(x) return x end function M.Add(x) return x + 1 end", "pack"));
  const std::int64_t big = (std::int64_t{1} << 53) + 1;
  EXPECT_EQ(*domain.invokeStatic("M", "Echo", {Value(big)}).result.get<std::int64_t>(), big);
  EXPECT_EQ(*domain.invokeStatic("M", "Add", {Value(big)}).result.get<std::int64_t>(), big + 1);
  EXPECT_EQ(*domain.invokeStatic("M", "Echo", {Value(std::int32_t{-7})}).result.get<std::int64_t>(), -7);
  EXPECT_EQ(*domain.invokeStatic("M", "Echo", {Value(2.5)}).result.get<double>(), 2.5);
}

TEST(Domain, SandboxOpensNoProcessFileOrNativeCodeAccess) {
  Domain domain;
  LogCapture log;
  EXPECT_TRUE(domain.run(R"(
    for _, name in ipairs({ 'execute', 'exit', 'remove', 'rename', 'tmpname' }) do
      assert(os[name] == nil, 'os.' .. name)
    end
    for _, name in ipairs({ 'popen', 'open', 'lines', 'input', 'output', 'tmpfile' }) do
      assert(io[name] == nil, 'io.' .. name)
    end
    assert(package.loadlib == nil and os.time and os.clock and os.date and io.write)
    assert(debug == nil and dofile == nil)
    assert(package.cpath == '' and #package.searchers == 2)
    local f, err = load(string.dump(function() end))
    assert(f == nil and err:find('binary'), err)
    assert(load('return 1')() == 1)
    assert(getmetatable('') == 'protected')
    assert(not pcall(setmetatable, host, {}) and getmetatable(host) == "protected")
  )"));
  EXPECT_EQ(log.count(LogType::Error), 0u) << log.entries().front().text;
}

TEST(Domain, ClassHelperBuildsTypesWithInheritance) {
  Domain domain;
  EXPECT_TRUE(domain.run(R"(
    local A = class('A')
    function A:ctor(x) self.x = x end
    function A:get() return self.x end
    function A:__tostring() return 'A(' .. self.x .. ')' end
    local B = class('B', A)
    function B:get() return A.get(self) * 2 end
    local b = B.new(21)
    assert(b:get() == 42 and tostring(b) == 'A(21)')
    assert(not pcall(class, 'A'))
    assert(not pcall(class, 'C', 42))
  )"));
  EXPECT_TRUE(domain.hasType("B"));
  EXPECT_FALSE(domain.hasType("C"));
}

}  // namespace
}  // namespace harbor::script
