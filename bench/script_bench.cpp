// The binding layer's costs against hand-written C API code doing the same work in the same run:
//   host calls from Lua (free and member function) vs a bare lua_CFunction,
//   C++ -> Lua through a converted callback vs a bare lua_pcall,
//   a cached proxy override vs a virtual call plus lua_pcall.

#include <benchmark/benchmark.h>

#include <lua.hpp>

#include "platform/script/binding.h"
#include "platform/script/delegate.h"
#include "platform/script/domain.h"
#include "platform/script/proxy.h"

namespace {

using namespace harbor;

struct Counter {
  std::int64_t value = 0;
  std::int64_t add(std::int64_t n) { return value += n; }
};

std::int64_t addFree(std::int64_t a, std::int64_t b) { return a + b; }

int handAdd(lua_State* L) {
  lua_Integer a = luaL_checkinteger(L, 1);
  lua_Integer b = luaL_checkinteger(L, 2);
  lua_pushinteger(L, a + b);
  return 1;
}

int handMember(lua_State* L) {
  auto* counter = *static_cast<Counter**>(luaL_checkudata(L, 1, "HandCounter"));
  lua_pushinteger(L, counter->add(luaL_checkinteger(L, 2)));
  return 1;
}

class Shape {
 public:
  virtual ~Shape() = default;
  virtual int area(int scale) { return scale; }
};

class ShapeProxy final : public Shape, public script::ScriptProxy {
 public:
  int area(int scale) override {
    return forward<int>(m_area, "Area", 1, [&] { return Shape::area(scale); }, scale);
  }

 private:
  Method m_area;
};

// A domain with the bindings, a hand-written twin of each, and the script loops that call them.
struct Fixture {
  Fixture() {
    lua_State* L = domain.state();
    script::bindClass<Counter>(domain, "Counter")
        .staticMethod("new", [] { return std::make_shared<Counter>(); })
        .staticMethod("addFree", &addFree, {"a", "b"})
        .method("add", &Counter::add, {"n"});
    lua_pushcfunction(L, &handAdd);
    lua_setglobal(L, "handAdd");
    luaL_newmetatable(L, "HandCounter");
    lua_newtable(L);
    lua_pushcfunction(L, &handMember);
    lua_setfield(L, -2, "add");
    lua_setfield(L, -2, "__index");
    lua_pop(L, 1);
    *static_cast<Counter**>(lua_newuserdatauv(L, sizeof(Counter*), 0)) = &handCounter;
    luaL_setmetatable(L, "HandCounter");
    lua_setglobal(L, "handCounter");
    script::bindClass<Shape>(domain, "Shape").method("area", &Shape::area, {"scale"});
    script::registerAdapter<Shape, ShapeProxy>(domain);
    domain.run(R"(
      local Counter = host.Counter
      counter = Counter.new()
      local addFree, handAdd = Counter.addFree, handAdd
      function loopFree(n) local s = 0 for i = 1, n do s = addFree(s, i) end return s end
      function loopHand(n) local s = 0 for i = 1, n do s = handAdd(s, i) end return s end
      function loopMember(n) local c = counter for i = 1, n do c:add(i) end end
      function loopHandMember(n) local c = handCounter for i = 1, n do c:add(i) end end
      function twice(x) return x * 2 end
      local Square = class('Square', host.Shape)
      function Square:Area(scale) return scale * 4 end
      square = Square.new()
    )");
    lua_getglobal(L, "twice");
    twice = script::toCallback<int(int)>(L, -1);
    twiceRef = luaL_ref(L, LUA_REGISTRYINDEX);
    lua_getglobal(L, "square");
    shape = script::Stack<std::shared_ptr<Shape>>::check(L, -1);
    lua_pop(L, 1);
  }

  void loop(const char* name, int n) {
    lua_State* L = domain.state();
    lua_getglobal(L, name);
    lua_pushinteger(L, n);
    lua_call(L, 1, 0);
  }

  script::Domain domain;
  Counter handCounter;
  std::function<int(int)> twice;
  int twiceRef = LUA_NOREF;
  std::shared_ptr<Shape> shape;
};

Fixture& fixture() {
  static Fixture f;
  return f;
}

constexpr int kBatch = 1000;

void scriptLoop(benchmark::State& state, const char* loop) {
  Fixture& f = fixture();
  for (auto _ : state) f.loop(loop, kBatch);
  state.SetItemsProcessed(state.iterations() * kBatch);
}

void BM_HostCall_Baseline_HandWrittenFree(benchmark::State& state) { scriptLoop(state, "loopHand"); }
void BM_HostCall_BoundFree(benchmark::State& state) { scriptLoop(state, "loopFree"); }
void BM_HostCall_Baseline_HandWrittenMember(benchmark::State& state) { scriptLoop(state, "loopHandMember"); }
void BM_HostCall_BoundMember(benchmark::State& state) { scriptLoop(state, "loopMember"); }

void BM_Callback_Baseline_BarePcall(benchmark::State& state) {
  Fixture& f = fixture();
  lua_State* L = f.domain.state();
  int sum = 0;
  for (auto _ : state) {
    lua_rawgeti(L, LUA_REGISTRYINDEX, f.twiceRef);
    lua_pushinteger(L, 21);
    lua_pcall(L, 1, 1, 0);
    sum += static_cast<int>(lua_tointeger(L, -1));
    lua_pop(L, 1);
  }
  benchmark::DoNotOptimize(sum);
}

void BM_Callback_ConvertedDelegate(benchmark::State& state) {
  Fixture& f = fixture();
  int sum = 0;
  for (auto _ : state) sum += f.twice(21);
  benchmark::DoNotOptimize(sum);
}

void BM_Override_Baseline_VirtualPlusPcall(benchmark::State& state) {
  Fixture& f = fixture();
  lua_State* L = f.domain.state();
  Shape plain;
  Shape* shape = &plain;
  benchmark::DoNotOptimize(shape);
  lua_getglobal(L, "square");
  lua_getfield(L, -1, "Area");
  int method = luaL_ref(L, LUA_REGISTRYINDEX);
  int object = luaL_ref(L, LUA_REGISTRYINDEX);
  int sum = 0;
  for (auto _ : state) {
    sum += shape->area(1);
    lua_rawgeti(L, LUA_REGISTRYINDEX, method);
    lua_rawgeti(L, LUA_REGISTRYINDEX, object);
    lua_pushinteger(L, 3);
    lua_pcall(L, 2, 1, 0);
    sum += static_cast<int>(lua_tointeger(L, -1));
    lua_pop(L, 1);
  }
  luaL_unref(L, LUA_REGISTRYINDEX, method);
  luaL_unref(L, LUA_REGISTRYINDEX, object);
  benchmark::DoNotOptimize(sum);
}

void BM_Override_CachedProxy(benchmark::State& state) {
  Fixture& f = fixture();
  Shape* shape = f.shape.get();
  int sum = 0;
  for (auto _ : state) sum += shape->area(3);
  benchmark::DoNotOptimize(sum);
}

BENCHMARK(BM_HostCall_Baseline_HandWrittenFree);
BENCHMARK(BM_HostCall_BoundFree);
BENCHMARK(BM_HostCall_Baseline_HandWrittenMember);
BENCHMARK(BM_HostCall_BoundMember);
BENCHMARK(BM_Callback_Baseline_BarePcall);
BENCHMARK(BM_Callback_ConvertedDelegate);
BENCHMARK(BM_Override_Baseline_VirtualPlusPcall);
BENCHMARK(BM_Override_CachedProxy);

}  // namespace

BENCHMARK_MAIN();
