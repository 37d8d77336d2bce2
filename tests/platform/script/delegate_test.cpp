#include "platform/script/delegate.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <thread>
#include <vector>

#include "platform/engine/console_log.h"

namespace harbor::script {
namespace {

class DelegateTest : public ::testing::Test {
 protected:
  // Converts the global `name` to a callback of signature Sig.
  template <class Sig>
  std::function<Sig> callback(const char* name) {
    lua_State* L = domain.state();
    lua_getglobal(L, name);
    auto fn = toCallback<Sig>(L, -1);
    lua_pop(L, 1);
    return fn;
  }
  // Whether the global weak table `alive` still holds the function it was given.
  bool stillAlive() {
    lua_State* L = domain.state();
    lua_getglobal(L, "alive");
    lua_getfield(L, -1, "f");
    bool alive = !lua_isnil(L, -1);
    lua_pop(L, 2);
    return alive;
  }

  Domain domain;
};

TEST_F(DelegateTest, CallbackCallsTheScriptFunctionWithItsArguments) {
  ASSERT_TRUE(domain.run("function join(a, b, c) return a .. ':' .. tostring(b) .. ':' .. c end"));
  auto join = callback<std::string(std::string, bool, int)>("join");
  EXPECT_EQ(join("x", true, 3), "x:true:3");
}

TEST_F(DelegateTest, CallbackSurvivesAFullCollection) {
  ASSERT_TRUE(domain.run("alive = setmetatable({}, {__mode = 'v'}) "
                         "do local n = 0 local f = function() n = n + 1 return n end alive.f = f handler = f end"));
  auto count = callback<int()>("handler");
  ASSERT_TRUE(domain.run("handler = nil"));
  domain.collectGarbage();
  EXPECT_TRUE(stillAlive());
  EXPECT_EQ(count(), 1);
  EXPECT_EQ(count(), 2);
  count = nullptr;
  domain.collectGarbage();
  EXPECT_FALSE(stillAlive());
}

TEST_F(DelegateTest, ReleasedOffTheMainThreadTheFunctionIsFreedOnTheMainThread) {
  ASSERT_TRUE(domain.run("alive = setmetatable({}, {__mode = 'v'}) alive.f = function() end handler = alive.f"));
  auto fn = callback<void()>("handler");
  ASSERT_TRUE(domain.run("handler = nil"));
  std::thread([moved = std::move(fn)]() mutable { moved = nullptr; }).join();
  domain.collectGarbage();
  EXPECT_FALSE(stillAlive());
}

TEST_F(DelegateTest, ConversionsOfTheSameFunctionShareAnIdentity) {
  ASSERT_TRUE(domain.run("function f() end function g() end"));
  auto a = callback<void()>("f");
  auto b = callback<void()>("f");
  auto c = callback<void()>("g");
  ASSERT_TRUE(identityOf(a) && identityOf(b) && identityOf(c));
  EXPECT_EQ(*identityOf(a), *identityOf(b));
  EXPECT_NE(*identityOf(a), *identityOf(c));
  EXPECT_FALSE(identityOf(std::function<void()>([] {})));
}

TEST_F(DelegateTest, ResultsMustHaveTheDeclaredType) {
  ASSERT_TRUE(domain.run(R"(
    function byBool(a, b) return a < b end
    function byInt(a, b) return a - b end
    function nothing() end
    function big(x) return x end
  )"));
  auto boolComparator = callback<int(int, int)>("byBool");
  EXPECT_THROW(
      {
        try {
          boolComparator(1, 2);
        } catch (const ScriptError& e) {
          EXPECT_NE(std::string(e.what()).find("integer expected, got boolean"), std::string::npos) << e.what();
          throw;
        }
      },
      ScriptError);
  EXPECT_THROW(callback<int()>("nothing")(), ScriptError);

  std::vector<int> values{3, 1, 2};
  auto comparator = callback<int(int, int)>("byInt");
  std::sort(values.begin(), values.end(), [&](int a, int b) { return comparator(a, b) < 0; });
  EXPECT_EQ(values, (std::vector<int>{1, 2, 3}));

  const std::int64_t exact = (std::int64_t{1} << 53) + 1;
  EXPECT_EQ(callback<std::int64_t(std::int64_t)>("big")(exact), exact);
  // An int result is range-checked rather than truncated.
  EXPECT_THROW(callback<int(std::int64_t)>("big")(exact), ScriptError);
}

TEST_F(DelegateTest, ScriptErrorsReachTheHostCallerAsScriptErrorWithATraceback) {
  ASSERT_TRUE(domain.run("function broken() local t = nil return t.x end"));
  try {
    callback<void()>("broken")();
    FAIL() << "no error";
  } catch (const ScriptError& e) {
    EXPECT_NE(std::string(e.what()).find("attempt to index a nil value"), std::string::npos);
    EXPECT_NE(std::string(e.what()).find("stack traceback:"), std::string::npos);
  }
  EXPECT_EQ(lua_gettop(domain.state()), 0);
}

TEST_F(DelegateTest, ScriptErrorInsideAHostSortReachesTheScriptAsALuaError) {
  struct Sorter {};
  bindClass<Sorter>(domain, "Sorter").staticMethod(
      "sort",
      [](std::vector<int> values, std::function<int(int, int)> compare) {
        std::sort(values.begin(), values.end(), [&](int a, int b) { return compare(a, b) < 0; });
        return values;
      },
      {"values", "compare"});
  ASSERT_TRUE(domain.run(R"(
    local sorted = host.Sorter.sort({3, 1, 2}, function(a, b) return a - b end)
    assert(sorted[1] == 1 and sorted[3] == 3)
    local calls = 0
    local ok, err = pcall(host.Sorter.sort, {5, 4, 3, 2, 1}, function(a, b)
      calls = calls + 1
      if calls == 3 then error('comparator broke') end
      return a - b
    end)
    assert(not ok and err:find('comparator broke', 1, true), err)
    ok, err = pcall(host.Sorter.sort, {2, 1}, function(a, b) return a < b end)
    assert(not ok and err:find('integer expected, got boolean', 1, true), err)
  )"));
  EXPECT_EQ(lua_gettop(domain.state()), 0);
}

TEST_F(DelegateTest, CallsFromAnotherThreadAreRefused) {
  ASSERT_TRUE(domain.run("function f() called = true end"));
  auto fn = callback<void()>("f");
  bool refused = false;
  std::thread([&] {
    try {
      fn();
    } catch (const ScriptError&) {
      refused = true;
    }
  }).join();
  EXPECT_TRUE(refused);
}

TEST_F(DelegateTest, HostCallbacksRoundTripThroughScripts) {
  lua_State* L = domain.state();
  int calls = 0;
  std::function<int(int)> host = [&](int x) {
    ++calls;
    return x * 3;
  };
  Stack<std::function<int(int)>>::push(L, host);
  lua_setglobal(L, "triple");
  ASSERT_TRUE(domain.run("assert(triple(2) == 6) assert(not pcall(triple, 'x')) keep = triple"));
  auto back = callback<int(int)>("keep");
  EXPECT_EQ(back(5), 15);
  EXPECT_FALSE(identityOf(back));  // the host's own callable, not a script function
  EXPECT_EQ(calls, 2);
}

}  // namespace
}  // namespace harbor::script
