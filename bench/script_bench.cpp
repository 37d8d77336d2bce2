// The binding layer's costs against hand-written C API code doing the same work in the same run:
//   host calls from Lua (free and member function) vs a bare lua_CFunction,
//   C++ -> Lua through a converted callback vs a bare lua_pcall,
//   a cached proxy override vs a virtual call plus lua_pcall,
//   value-type arithmetic (LNumber, XNumber, XVector3) and a value-type method call vs a
//   hand-written userdata doing the same maths, with the heap blocks each line allocates.

#include <benchmark/benchmark.h>

#include <new>

#include <lua.hpp>

#include "core/fixed_point_bindings.h"
#include "core/lnumber.h"
#include "core/xnumber.h"
#include "core/xvector3.h"
#include "platform/script/binding.h"
#include "platform/script/delegate.h"
#include "platform/script/domain.h"
#include "platform/script/proxy.h"

#include "allocation_counter.h"

namespace {

using namespace harbor;

// Shared by the bound and the hand-written member call, so both do the same addition. The total is
// kept between runs and grows with each call.
struct Counter {
  std::int64_t value = 0;
  std::int64_t add(std::int64_t n) { return value += n; }
};

std::int64_t addFree(std::int64_t a, std::int64_t b) { return a + b; }

// luaL_checkinteger raises a Lua error for an argument that is no integer. The return value tells
// Lua how many results were pushed.
int handAdd(lua_State* L) {
  lua_Integer a = luaL_checkinteger(L, 1);
  lua_Integer b = luaL_checkinteger(L, 2);
  lua_pushinteger(L, a + b);
  return 1;
}

// The userdata stores a pointer to the counter, not the counter itself, hence the double
// dereference. luaL_checkudata raises an error unless the value carries the metatable registered
// as HandCounter.
int handMember(lua_State* L) {
  auto* counter = *static_cast<Counter**>(luaL_checkudata(L, 1, "HandCounter"));
  lua_pushinteger(L, counter->add(luaL_checkinteger(L, 2)));
  return 1;
}

// The C++ version returns scale unchanged and the script's Square returns four times as much, so
// the result shows which one ran.
class Shape {
 public:
  virtual ~Shape() = default;
  virtual int area(int scale) { return scale; }
};

class ShapeProxy final : public Shape, public script::ScriptProxy {
 public:
  int area(int scale) override {
    // The fallback names Shape::area explicitly. A plain area(scale) would dispatch virtually,
    // land in this override again and recurse.
    return forward<int>(m_area, "Area", 1, [&] { return Shape::area(scale); }, scale);
  }

 private:
  // Belongs to the proxy object, so what forward keeps in it is held per instance.
  Method m_area;
};

// A domain with the bindings, a hand-written twin of each, and the script loops that call them.
struct Fixture {
  // The order matters: bindings, hand-written twins and the adapter come first, because the script
  // picks them up while it loads. The C++ handles to script values are taken last, when those
  // values exist.
  Fixture() {
    lua_State* L = domain.state();
    script::bindClass<Counter>(domain, "Counter")
        .staticMethod("new", [] { return std::make_shared<Counter>(); })
        .staticMethod("addFree", &addFree, {"a", "b"})
        .method("add", &Counter::add, {"n"});
    lua_pushcfunction(L, &handAdd);
    lua_setglobal(L, "handAdd");
    luaL_newmetatable(L, "HandCounter");
    // The new table holds the methods. It gets add, then becomes the metatable's __index, which
    // pops it; the final pop removes the metatable, which stays registered under its name.
    lua_newtable(L);
    lua_pushcfunction(L, &handMember);
    lua_setfield(L, -2, "add");
    lua_setfield(L, -2, "__index");
    lua_pop(L, 1);
    *static_cast<Counter**>(lua_newuserdatauv(L, sizeof(Counter*), 0)) = &handCounter;
    // Works on the userdata that the line above left on top of the stack; lua_setglobal then pops
    // it.
    luaL_setmetatable(L, "HandCounter");
    lua_setglobal(L, "handCounter");
    script::bindClass<Shape>(domain, "Shape").method("area", &Shape::area, {"scale"});
    script::registerAdapter<Shape, ShapeProxy>(domain);
    // The free functions are held as upvalues, so their loops do no global lookup. The member
    // loops write c:add on both sides, so each pays for one method lookup per turn. loopFree and
    // loopHand feed each result into the next call.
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
    // Reads the function at the top of the stack. luaL_ref below then pops that same function into
    // the registry, so both callback benchmarks call one Lua function by different routes.
    twice = script::toCallback<int(int)>(L, -1);
    twiceRef = luaL_ref(L, LUA_REGISTRYINDEX);
    lua_getglobal(L, "square");
    // Converts the script-made Square into a C++ Shape pointer, through which later calls to area
    // reach the Lua method Area.
    shape = script::Stack<std::shared_ptr<Shape>>::check(L, -1);
    lua_pop(L, 1);
  }

  void loop(const char* name, int n) {
    lua_State* L = domain.state();
    lua_getglobal(L, name);
    lua_pushinteger(L, n);
    lua_call(L, 1, 0);
  }

  // Declared first and so destroyed last: twice and shape, both obtained from this domain's state,
  // are released before it goes.
  script::Domain domain;
  Counter handCounter;
  std::function<int(int)> twice;
  int twiceRef = LUA_NOREF;
  std::shared_ptr<Shape> shape;
};

// Built on first use and shared by the call, callback and override benchmarks. Each must leave the
// Lua stack as it found it.
Fixture& fixture() {
  static Fixture f;
  return f;
}

constexpr int kBatch = 1000;

// One benchmark iteration is one Lua call that loops 1000 times, so the cost of entering Lua is
// spread out and items per second counts single host calls.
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
    // rawgeti pushes the function, pcall replaces it and its argument with one result, and the pop
    // removes that. The stack ends level on each turn; otherwise the shared state would gain a
    // slot per iteration. Each call adds 42 to the sum.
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
  // Same Lua function and same argument as the bare version, so each call also yields 42.
  for (auto _ : state) sum += f.twice(21);
  benchmark::DoNotOptimize(sum);
}

void BM_Override_Baseline_VirtualPlusPcall(benchmark::State& state) {
  Fixture& f = fixture();
  lua_State* L = f.domain.state();
  Shape plain;
  Shape* shape = &plain;
  // Hides from the compiler which object the pointer refers to, so shape->area stays a real
  // virtual call instead of being inlined.
  benchmark::DoNotOptimize(shape);
  lua_getglobal(L, "square");
  lua_getfield(L, -1, "Area");
  // luaL_ref pops the top of the stack, so Area is taken first and square second. Swapping these
  // two lines would store each under the other's name.
  int method = luaL_ref(L, LUA_REGISTRYINDEX);
  int object = luaL_ref(L, LUA_REGISTRYINDEX);
  int sum = 0;
  for (auto _ : state) {
    // The virtual call stands for the C++ half of an override and adds 1. The Lua half gets the
    // object as self and 3 as scale and adds 12, so each turn adds 13.
    sum += shape->area(1);
    lua_rawgeti(L, LUA_REGISTRYINDEX, method);
    lua_rawgeti(L, LUA_REGISTRYINDEX, object);
    lua_pushinteger(L, 3);
    lua_pcall(L, 2, 1, 0);
    sum += static_cast<int>(lua_tointeger(L, -1));
    lua_pop(L, 1);
  }
  // Gives the registry slots back, because the fixture's state lives on and the benchmark function
  // may be run several times.
  luaL_unref(L, LUA_REGISTRYINDEX, method);
  luaL_unref(L, LUA_REGISTRYINDEX, object);
  benchmark::DoNotOptimize(sum);
}

void BM_Override_CachedProxy(benchmark::State& state) {
  Fixture& f = fixture();
  // Called through the base pointer with scale 3, so each call goes through the proxy's override
  // into Square:Area and returns 12.
  Shape* shape = f.shape.get();
  int sum = 0;
  for (auto _ : state) sum += shape->area(3);
  benchmark::DoNotOptimize(sum);
}

// Value types. One loop line `acc = (acc + a * b - one) / b` is four operators, each making one
// result; an item below is one line. The hand-written twin of each type is a bare userdata
// holding the value, checked with luaL_checkudata and made with lua_newuserdatauv and
// luaL_setmetatable, the least a C binding can do.

template <class T>
const char* handName();
// The primary template is declared without a body, so each type needs its own specialisation. The
// names must match those given to handType, or luaL_checkudata rejects the values.
template <>
const char* handName<LNumber>() { return "HandLNumber"; }
template <>
const char* handName<XNumber>() { return "HandXNumber"; }
template <>
const char* handName<XVector3>() { return "HandXVector3"; }

// Returns a reference into Lua's own memory, valid while the userdata is reachable; here it stays
// on the stack as an argument during the call. A value of another type raises a Lua error.
template <class T>
const T& handCheck(lua_State* L, int index) {
  return *static_cast<const T*>(luaL_checkudata(L, index, handName<T>()));
}

template <class T>
void handPush(lua_State* L, const T& value) {
  // Constructs the value directly in the userdata block, so a result costs one Lua allocation.
  // handType sets no __gc unless it is passed one, and none of the tables below has it, so Lua
  // does not run T's destructor.
  new (lua_newuserdatauv(L, sizeof(T), 0)) T(value);
  luaL_setmetatable(L, handName<T>());
}

// Op is a template argument, so each operator gets its own C function with the operation fixed at
// compile time and no function pointer to follow. A and B differ for a vector times a number.
template <class A, class B, auto Op>
int handBinary(lua_State* L) {
  handPush(L, Op(handCheck<A>(L, 1), handCheck<B>(L, 2)));
  return 1;
}

template <class T>
int handCompareTo(lua_State* L) {
  lua_pushinteger(L, handCheck<T>(L, 1).CompareTo(handCheck<T>(L, 2)));
  return 1;
}

// These wrappers turn the operators into functions with an address, which both the binding calls
// and handBinary need.
template <class T>
T add(const T& a, const T& b) { return a + b; }
template <class T>
T sub(const T& a, const T& b) { return a - b; }
template <class T>
T mul(const T& a, const T& b) { return a * b; }
template <class T>
T div(const T& a, const T& b) { return a / b; }
XVector3 scale(const XVector3& a, const XNumber& k) { return a * k; }
// Lua passes a metamethod its operands in the order written, so number times vector needs its own
// function beside scale. The hand-written vector type registers scale alone, because its loop
// always writes the vector on the left.
XVector3 scaleLeft(const XNumber& k, const XVector3& a) { return k * a; }
XVector3 shrink(const XVector3& a, const XNumber& k) { return a / k; }

// A metatable for the hand-written T: `ops` as metamethods, `methods` under __index.
void handType(lua_State* L, const char* name, std::initializer_list<luaL_Reg> ops,
              std::initializer_list<luaL_Reg> methods = {}) {
  // Registers the table under name and leaves it on the stack. This must happen before the first
  // handPush of the type, since luaL_setmetatable looks the table up by that name.
  luaL_newmetatable(L, name);
  for (const luaL_Reg& op : ops) {
    lua_pushcfunction(L, op.func);
    lua_setfield(L, -2, op.name);
  }
  lua_newtable(L);
  for (const luaL_Reg& method : methods) {
    lua_pushcfunction(L, method.func);
    lua_setfield(L, -2, method.name);
  }
  // Set even when methods is empty; the type then has an empty __index table.
  lua_setfield(L, -2, "__index");
  lua_pop(L, 1);
}

// Counts the blocks the interpreter allocates, by wrapping the state's allocator.
struct LuaBlocks {
  lua_Alloc inner = nullptr;
  // The original allocator's own context pointer. It must be passed back to inner, because Lua
  // hands allocate the LuaBlocks pointer instead.
  void* innerData = nullptr;
  long long blocks = 0;

  static void* allocate(void* ud, void* ptr, size_t osize, size_t nsize) {
    auto* self = static_cast<LuaBlocks*>(ud);
    // Lua asks for a new block with a null ptr and a non-zero size. Resizing passes the old
    // pointer and freeing passes size 0, so neither counts: (null, 48) adds one, (p, 96) and (p,
    // 0) add none.
    if (!ptr && nsize > 0) ++self->blocks;
    return self->inner(self->innerData, ptr, osize, nsize);
  }
  // Saves the current allocator before replacing it. Call it once per object: a second call would
  // save allocate as its own inner and recurse without end. Lua keeps this object's address, so it
  // must not move afterwards.
  void attach(lua_State* L) {
    inner = lua_getallocf(L, &innerData);
    lua_setallocf(L, &LuaBlocks::allocate, this);
  }
};

// host.LNumber as the game binds it; XNumber and XVector3 arithmetic bound the same way (same-type
// operators, and the mixed vector-by-number ones); and the hand-written twins.
struct ValueFixture {
  ValueFixture() {
    lua_State* L = domain.state();
    registerFixedPointBindings(domain);
    script::bindValue<XNumber>(domain, "XNumber")
        .metamethod("__add", &add<XNumber>)
        .metamethod("__sub", &sub<XNumber>)
        .metamethod("__mul", &mul<XNumber>)
        .metamethod("__div", &div<XNumber>);
    // __mul is registered twice, for vector times number and number times vector, so the binding
    // has two overloads to tell apart by operand type. The hand-written twin has one.
    script::bindValue<XVector3>(domain, "XVector3")
        .staticMethod("new", [](const XNumber& x, const XNumber& y, const XNumber& z) { return XVector3(x, y, z); },
                      {"x", "y", "z"})
        .readonlyField("x", &XVector3::x)
        .metamethod("__add", &add<XVector3>)
        .metamethod("__sub", &sub<XVector3>)
        .metamethod("__mul", &scale)
        .metamethod("__mul", &scaleLeft)
        .metamethod("__div", &shrink);
    handType(L, "HandLNumber",
             {{"__add", &handBinary<LNumber, LNumber, add<LNumber>>},
              {"__sub", &handBinary<LNumber, LNumber, sub<LNumber>>},
              {"__mul", &handBinary<LNumber, LNumber, mul<LNumber>>},
              {"__div", &handBinary<LNumber, LNumber, div<LNumber>>}},
             {{"CompareTo", &handCompareTo<LNumber>}});
    handType(L, "HandXNumber",
             {{"__add", &handBinary<XNumber, XNumber, add<XNumber>>},
              {"__sub", &handBinary<XNumber, XNumber, sub<XNumber>>},
              {"__mul", &handBinary<XNumber, XNumber, mul<XNumber>>},
              {"__div", &handBinary<XNumber, XNumber, div<XNumber>>}});
    // __mul and __div take an XNumber on the right, so handBinary checks the two operands against
    // different metatables.
    handType(L, "HandXVector3",
             {{"__add", &handBinary<XVector3, XVector3, add<XVector3>>},
              {"__sub", &handBinary<XVector3, XVector3, sub<XVector3>>},
              {"__mul", &handBinary<XVector3, XNumber, scale>},
              {"__div", &handBinary<XVector3, XNumber, shrink>}});
    // These operands repeat the ones the script creates through the bindings, so each pair of
    // loops computes the same values. The globals must exist before the script runs, since it
    // captures them as upvalues.
    handValue(L, "handLA", LNumber::Create(1, 5000));
    handValue(L, "handLB", LNumber::Create(2, 0));
    handValue(L, "handLOne", LNumber::one);
    handValue(L, "handXA", XNumber::create(1, 500));
    handValue(L, "handXB", XNumber::create(2, 0));
    handValue(L, "handXOne", XNumber::one);
    handValue(L, "handVA", XVector3(XNumber::create(1, 500), XNumber::create(-2, 0), XNumber::create(0, 250)));
    handValue(L, "handVOne", XVector3(XNumber::one, XNumber::one, XNumber::one));
    // line returns a closure with its operands as upvalues, so bound and hand-written types run
    // identical Lua code. Dividing by b on each line keeps acc bounded however long the loop runs:
    // with b worth 2 it settles at 2a - one. compare does the same for a method call that returns
    // a plain integer.
    domain.run(R"(
      local L, X, V = host.LNumber, host.XNumber, host.XVector3
      local function line(a, b, one)
        return function(n) local acc = one for i = 1, n do acc = (acc + a * b - one) / b end return acc end
      end
      loopLNumber = line(L.Create(1, 5000), L.Create(2, 0), L.Create(1, 0))
      loopHandLNumber = line(handLA, handLB, handLOne)
      loopXNumber = line(X.create(1, 500), X.create(2, 0), X.create(1, 0))
      loopHandXNumber = line(handXA, handXB, handXOne)
      local one = X.create(1, 0)
      local va = V.new(X.create(1, 500), X.create(-2, 0), X.create(0, 250))
      loopXVector3 = line(va, X.create(2, 0), V.new(one, one, one))
      loopHandXVector3 = line(handVA, handXB, handVOne)
      local function compare(a, b)
        return function(n) local s = 0 for i = 1, n do s = s + a:CompareTo(b) end return s end
      end
      loopCompareTo = compare(L.Create(1, 5000), L.Create(2, 0))
      loopHandCompareTo = compare(handLA, handLB)
    )");
    // The wrapper can go in after the state has already allocated, because it forwards to the same
    // inner allocator, which then frees earlier blocks as before.
    blocks.attach(L);
  }

  template <class T>
  static void handValue(lua_State* L, const char* global, const T& value) {
    handPush(L, value);
    lua_setglobal(L, global);
  }

  script::Domain domain;
  LuaBlocks blocks;
};

// Has a state of its own, apart from fixture(), so the counting allocator adds no cost to the call
// and callback benchmarks.
ValueFixture& valueFixture() {
  static ValueFixture f;
  return f;
}

// Runs a loop `kBatch` lines at a time and reports the blocks each line allocates: C++ `new`
// and interpreter blocks (userdata, closures, tables) apart.
void valueLoop(benchmark::State& state, const char* loop) {
  ValueFixture& f = valueFixture();
  lua_State* L = f.domain.state();
  auto run = [&] {
    lua_getglobal(L, loop);
    lua_pushinteger(L, kBatch);
    lua_call(L, 1, 0);
  };
  // An untimed batch lets one-time growth, such as the Lua stack, happen before the counters are
  // read.
  run();  // warm
  // Both counters run on for the whole process, so the figures below are differences from these
  // starting values.
  const long long cxx = g_allocations.load();
  const long long lua = f.blocks.blocks;
  for (auto _ : state) run();
  const double lines = static_cast<double>(state.iterations()) * kBatch;
  state.SetItemsProcessed(state.iterations() * kBatch);
  state.counters["new_per_line"] = static_cast<double>(g_allocations.load() - cxx) / lines;
  // For the hand-written arithmetic loops expect about 4, one userdata for each of the four
  // operators. The hand-written CompareTo pushes an integer and needs no block.
  state.counters["lua_blocks_per_line"] = static_cast<double>(f.blocks.blocks - lua) / lines;
}

void BM_Lua_Baseline_HandWrittenLNumberArithmetic(benchmark::State& state) { valueLoop(state, "loopHandLNumber"); }
void BM_Lua_LNumberArithmetic(benchmark::State& state) { valueLoop(state, "loopLNumber"); }
void BM_Lua_Baseline_HandWrittenXNumberArithmetic(benchmark::State& state) { valueLoop(state, "loopHandXNumber"); }
void BM_Lua_XNumberArithmetic(benchmark::State& state) { valueLoop(state, "loopXNumber"); }
void BM_Lua_Baseline_HandWrittenXVector3Arithmetic(benchmark::State& state) { valueLoop(state, "loopHandXVector3"); }
void BM_Lua_XVector3Arithmetic(benchmark::State& state) { valueLoop(state, "loopXVector3"); }
void BM_Lua_Baseline_HandWrittenValueMethod(benchmark::State& state) { valueLoop(state, "loopHandCompareTo"); }
void BM_Lua_ValueMethod(benchmark::State& state) { valueLoop(state, "loopCompareTo"); }

// Each baseline is registered just before the benchmark it belongs to, so the pairs appear next to
// each other in the results.
BENCHMARK(BM_HostCall_Baseline_HandWrittenFree);
BENCHMARK(BM_HostCall_BoundFree);
BENCHMARK(BM_HostCall_Baseline_HandWrittenMember);
BENCHMARK(BM_HostCall_BoundMember);
BENCHMARK(BM_Callback_Baseline_BarePcall);
BENCHMARK(BM_Callback_ConvertedDelegate);
BENCHMARK(BM_Override_Baseline_VirtualPlusPcall);
BENCHMARK(BM_Override_CachedProxy);
BENCHMARK(BM_Lua_Baseline_HandWrittenLNumberArithmetic);
BENCHMARK(BM_Lua_LNumberArithmetic);
BENCHMARK(BM_Lua_Baseline_HandWrittenXNumberArithmetic);
BENCHMARK(BM_Lua_XNumberArithmetic);
BENCHMARK(BM_Lua_Baseline_HandWrittenXVector3Arithmetic);
BENCHMARK(BM_Lua_XVector3Arithmetic);
BENCHMARK(BM_Lua_Baseline_HandWrittenValueMethod);
BENCHMARK(BM_Lua_ValueMethod);

}  // namespace

BENCHMARK_MAIN();
