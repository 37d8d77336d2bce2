#include "platform/script/script_pack.h"

#include <gtest/gtest.h>

#include <lua.hpp>

#include "platform/engine/console_log.h"
#include "platform/script/domain.h"

namespace harbor::script {
namespace {

TEST(ScriptPack, ModuleNamesComeFromSafeRelativePaths) {
  struct Case {
    const char* path;
    std::optional<std::string> name;
  };
  const Case cases[] = {
      {"main.lua", "main"},           {"ui/login.lua", "ui.login"}, {"a/b/c_d-1.lua", "a.b.c_d-1"},
      {"notes.txt", std::nullopt},    {"../x.lua", std::nullopt},   {"a//b.lua", std::nullopt},
      {"a b.lua", std::nullopt},      {"a.b.lua", std::nullopt},    {"/abs.lua", std::nullopt},
      {"a\\b.lua", std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(moduleNameOf(c.path), c.name);
  }
}

TEST(ScriptPack, SourcesSurviveByteForByteAndRequireStaysInsideThePack) {
  const std::string tricky = "return { text = [==[a]]b]=]c]==], line = debug_line }\n";
  std::map<std::string, std::string> modules{
      {"util.strings", tricky},
      {"util.tail", "tail = {} tail[1] = 'ends in a bracket' local t = tail[1]"},
      {"util.tail2", "tail2 = { [[x]] } --]="},
      {"main", "local s = require('util.strings') result = s.text local M = class('Main') "
               "function M.Where() return debug_where end"},
  };
  Domain domain;
  ASSERT_TRUE(domain.loadPack(buildScriptPack(modules), "pack"));
  lua_State* L = domain.state();
  lua_getglobal(L, "result");
  EXPECT_STREQ(lua_tostring(L, -1), "a]]b]=]c");
  lua_getglobal(L, "tail");
  EXPECT_TRUE(lua_istable(L, -1));
  lua_getglobal(L, "tail2");
  EXPECT_TRUE(lua_istable(L, -1));
  lua_pop(L, 3);
  EXPECT_TRUE(domain.hasType("Main"));
}

TEST(ScriptPack, ErrorsNameTheModuleAndItsLine) {
  std::map<std::string, std::string> modules{{"ui.login", "\n\nerror('no login')"}};
  engine::LogCapture log;
  Domain domain;
  EXPECT_FALSE(domain.loadPack(buildScriptPack(modules), "pack"));
  EXPECT_TRUE(log.contains("ui.login.lua:3: no login"));
}

TEST(ScriptPack, BadModulesAreRefusedWhenBuilding) {
  EXPECT_THROW(buildScriptPack({{"bad\"name", "return 1"}}), std::invalid_argument);
  EXPECT_THROW(buildScriptPack({{"bin", std::string("\x1bLua", 4)}}), std::invalid_argument);
}

}  // namespace
}  // namespace harbor::script
