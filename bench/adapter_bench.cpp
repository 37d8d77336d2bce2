// What a script class deriving from a host type costs the host, against doing the same work
// without the adapter, in the same run:
//   a forwarded GetMsgId, a two-argument Read and a miss (a script class without the method,
//   whose lookup result is cached) vs a direct C++ virtual call and a bare lua_pcall of the same
//   Lua function. (A frame of script components is measured in component_adapters_bench.)

#include <benchmark/benchmark.h>

#include <memory>

#include <lua.hpp>

#include "core/class_cache_manager.h"
#include "platform/script/binding.h"
#include "platform/script/byte_array.h"
#include "platform/script/domain.h"
#include "scripthost/script_adapters.h"

namespace {

using namespace harbor;
using script::ByteArray;

constexpr const char* kMessages = R"(
  Ping = class('Ping', host.BaseMessage)
  function Ping:GetMsgId() return 42 end
  function Ping:Read(bytes, offset) return offset + 1 end
  Silent = class('Silent', host.BaseMessage)
)";

// The same answers as the script class, written in C++.
class HostPing final : public BaseMessage {
 public:
  std::int32_t GetMsgId() override { return 42; }
  int Read(ByteArray&, int offset) override { return offset + 1; }
};

struct MessageFixture {
  script::Domain domain;
  std::shared_ptr<BaseMessage> kept;

  MessageFixture() {
    script::bindByteArray(domain);
    script::bindClass<IClassCache>(domain, "IClassCache");
    script::bindClass<BaseMessage>(domain, "BaseMessage");
    script::bindClass<MessageFixture>(domain, "Keep").staticMethod(
        "message", [this](std::shared_ptr<BaseMessage> m) { kept = std::move(m); }, {"m"});
    scripthost::ILBaseMessageAdapter::Register(domain);
    if (!domain.run(kMessages)) std::abort();
  }

  BaseMessage& make(const char* cls) {
    if (!domain.run(std::string("last = ") + cls + ".new() host.Keep.message(last)")) std::abort();
    return *kept;
  }
};

void BM_Forward_Baseline_VirtualGetMsgId(benchmark::State& state) {
  std::unique_ptr<BaseMessage> message = std::make_unique<HostPing>();
  BaseMessage* volatile target = message.get();
  for (auto _ : state) benchmark::DoNotOptimize(target->GetMsgId());
}

// lua_pcall of the script's GetMsgId with the object as self: the least any forwarding can do.
void BM_Forward_Baseline_BarePcallGetMsgId(benchmark::State& state) {
  MessageFixture f;
  f.make("Ping");
  lua_State* L = f.domain.state();
  lua_getglobal(L, "Ping");
  lua_getfield(L, -1, "GetMsgId");
  int fn = luaL_ref(L, LUA_REGISTRYINDEX);
  lua_pop(L, 1);
  lua_getglobal(L, "last");
  int self = luaL_ref(L, LUA_REGISTRYINDEX);
  for (auto _ : state) {
    lua_rawgeti(L, LUA_REGISTRYINDEX, fn);
    lua_rawgeti(L, LUA_REGISTRYINDEX, self);
    if (lua_pcall(L, 1, 1, 0) != LUA_OK) std::abort();
    benchmark::DoNotOptimize(lua_tointeger(L, -1));
    lua_pop(L, 1);
  }
}

void BM_Forward_GetMsgId(benchmark::State& state) {
  MessageFixture f;
  BaseMessage& message = f.make("Ping");
  for (auto _ : state) benchmark::DoNotOptimize(message.GetMsgId());
}

void BM_Forward_Baseline_VirtualRead(benchmark::State& state) {
  std::unique_ptr<BaseMessage> message = std::make_unique<HostPing>();
  BaseMessage* volatile target = message.get();
  ByteArray bytes(16);
  for (auto _ : state) benchmark::DoNotOptimize(target->Read(bytes, 3));
}

void BM_Forward_Baseline_BarePcallRead(benchmark::State& state) {
  MessageFixture f;
  f.make("Ping");
  lua_State* L = f.domain.state();
  if (!f.domain.run("benchBytes = host.ByteArray.new(16)")) std::abort();
  lua_getglobal(L, "Ping");
  lua_getfield(L, -1, "Read");
  int fn = luaL_ref(L, LUA_REGISTRYINDEX);
  lua_pop(L, 1);
  lua_getglobal(L, "last");
  int self = luaL_ref(L, LUA_REGISTRYINDEX);
  lua_getglobal(L, "benchBytes");
  int bytes = luaL_ref(L, LUA_REGISTRYINDEX);
  for (auto _ : state) {
    lua_rawgeti(L, LUA_REGISTRYINDEX, fn);
    lua_rawgeti(L, LUA_REGISTRYINDEX, self);
    lua_rawgeti(L, LUA_REGISTRYINDEX, bytes);
    lua_pushinteger(L, 3);
    if (lua_pcall(L, 3, 1, 0) != LUA_OK) std::abort();
    benchmark::DoNotOptimize(lua_tointeger(L, -1));
    lua_pop(L, 1);
  }
}

void BM_Forward_Read(benchmark::State& state) {
  MessageFixture f;
  BaseMessage& message = f.make("Ping");
  ByteArray bytes(16);
  for (auto _ : state) benchmark::DoNotOptimize(message.Read(bytes, 3));
}

// A script class without GetMsgId: the cached lookup result sends every call to BaseMessage's.
void BM_Forward_CachedMiss(benchmark::State& state) {
  MessageFixture f;
  BaseMessage& message = f.make("Silent");
  for (auto _ : state) benchmark::DoNotOptimize(message.GetMsgId());
}

}  // namespace

BENCHMARK(BM_Forward_Baseline_VirtualGetMsgId);
BENCHMARK(BM_Forward_Baseline_BarePcallGetMsgId);
BENCHMARK(BM_Forward_GetMsgId);
BENCHMARK(BM_Forward_Baseline_VirtualRead);
BENCHMARK(BM_Forward_Baseline_BarePcallRead);
BENCHMARK(BM_Forward_Read);
BENCHMARK(BM_Forward_CachedMiss);

BENCHMARK_MAIN();
