// The hand-over to the scripts: a new domain, the script pack loaded into it and Bind with every
// subsystem's bindings in play mode, against the same Lua text loaded with luaL_loadbuffer into a
// bare state and run (the pack text as one chunk, and each module's text), the floor any
// interpreter start pays. Also the pack load alone.

#include <benchmark/benchmark.h>

#include <map>
#include <memory>
#include <span>
#include <string>

#include <lua.hpp>

#include "app/bind_all.h"
#include "platform/engine/application.h"
#include "platform/engine/console_log.h"
#include "platform/script/domain.h"
#include "platform/script/script_pack.h"
#include "scripthost/il_script_binder.h"

namespace {

using harbor::scripthost::ILScriptBinder;

// 40 small modules of script classes, like the game's own, and their pack.
const std::map<std::string, std::string>& modules() {
  static const std::map<std::string, std::string> all = [] {
    std::map<std::string, std::string> modules;
    for (int i = 0; i < 40; ++i) {
      std::string name = "game.module" + std::to_string(i);
      std::string code = "local M = class('Module" + std::to_string(i) + "')\n";
      for (int f = 0; f < 20; ++f)
        code += "function M.f" + std::to_string(f) + "(a, b) local t = {} for i = 1, a do t[i] = i * b end return #t end\n";
      modules[name] = code;
    }
    modules["game.manager"] = "local G = class('GameManager') function G.Initialize(l, d) G.debug = d end";
    return modules;
  }();
  return all;
}

const std::string& pack() {
  static const std::string text = harbor::script::buildScriptPack(modules());
  return text;
}

std::span<const std::uint8_t> packBytes() {
  return {reinterpret_cast<const std::uint8_t*>(pack().data()), pack().size()};
}

struct PlayMode {
  PlayMode() {
    harbor::engine::Application::setPlaying(true);
    harbor::app::InstallBindings();
  }
  ~PlayMode() { harbor::engine::Application::setPlaying(false); }
  harbor::engine::LogCapture quiet;  // the binding-time line of every round
};

void BM_HandOver(benchmark::State& state) {
  PlayMode play;
  for (auto _ : state) {
    auto domain = ILScriptBinder::LoadAssembly(packBytes());
    if (!domain || !ILScriptBinder::Bind(domain)) state.SkipWithError("hand-over failed");
    benchmark::DoNotOptimize(domain.get());
  }
}
BENCHMARK(BM_HandOver)->Unit(benchmark::kMillisecond);

void BM_PackLoadOnly(benchmark::State& state) {
  for (auto _ : state) {
    auto domain = ILScriptBinder::LoadAssembly(packBytes());
    if (!domain) state.SkipWithError("load failed");
    benchmark::DoNotOptimize(domain.get());
  }
}
BENCHMARK(BM_PackLoadOnly)->Unit(benchmark::kMillisecond);

// Baseline: the same text through luaL_loadbuffer in a bare state, run.
void BM_LoadBufferAndRun(benchmark::State& state) {
  const std::string& text = pack();
  for (auto _ : state) {
    lua_State* L = luaL_newstate();
    luaL_openlibs(L);
    if (luaL_loadbuffer(L, text.data(), text.size(), "pack") != LUA_OK || lua_pcall(L, 0, 1, 0) != LUA_OK)
      state.SkipWithError("baseline failed");
    benchmark::DoNotOptimize(lua_gettop(L));
    lua_close(L);
  }
}
BENCHMARK(BM_LoadBufferAndRun)->Unit(benchmark::kMillisecond);

// Baseline: every module's text through luaL_loadbuffer in a bare state, run in name order
// (what the pack load does, without the sandbox, the class registry or the time budget).
void BM_LoadBufferModulesAndRun(benchmark::State& state) {
  for (auto _ : state) {
    lua_State* L = luaL_newstate();
    luaL_openlibs(L);
    luaL_dostring(L, "function class(name) local t = {} _G[name] = t return t end");
    for (const auto& [name, code] : modules()) {
      if (luaL_loadbuffer(L, code.data(), code.size(), name.c_str()) != LUA_OK || lua_pcall(L, 0, 0, 0) != LUA_OK)
        state.SkipWithError("baseline failed");
    }
    benchmark::DoNotOptimize(lua_gettop(L));
    lua_close(L);
  }
}
BENCHMARK(BM_LoadBufferModulesAndRun)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
