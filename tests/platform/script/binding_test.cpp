/*
 * Binds a few host types into a script domain, runs short Lua snippets against them and checks
 * what comes back. Most snippets carry their own asserts, and run() turns the outcome into a
 * string: empty for success, otherwise the logged error text. The types cover the ways an object
 * can cross: by reference, owned by the script, as an immutable copy, and through a holder that
 * can go empty. Live-instance counters show whether the collector destroys what scripts made.
 */
#include "platform/script/binding.h"

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>

#include "platform/engine/console_log.h"

namespace harbor::script {
namespace {

using engine::LogCapture;

// Host class bound by reference. instances goes up in each constructor, the copy included, and
// down in the destructor, so it equals the number of live Counters.
struct Counter {
  int value = 0;
  std::string label = "c";
  static inline int instances = 0;
  Counter() { ++instances; }
  explicit Counter(int v) : value(v) { ++instances; }
  Counter(const Counter& o) : value(o.value), label(o.label) { ++instances; }
  ~Counter() { --instances; }
  int add(int n) { return value += n; }
  int get() const { return value; }
  void set(int v) { value = v; }
  void fail() { throw std::runtime_error("counter broke"); }
  // Not derived from std::exception, so there is no message to pass on to the script.
  void failOddly() { throw 42; }
  static std::int64_t twice(std::int64_t n) { return n * 2; }
};

// Reaches the scripts with Counter as its bound base, and adds 100 so that its own method can be
// told from the inherited ones.
struct Special : Counter {
  int extra() const { return value + 100; }
};

// An immutable value type, as the fixed-point numbers are.
struct Fixed {
  int raw = 0;
  friend Fixed operator+(Fixed a, Fixed b) { return {a.raw + b.raw}; }
  friend bool operator<(Fixed a, Fixed b) { return a.raw < b.raw; }
  friend bool operator==(Fixed a, Fixed b) { return a.raw == b.raw; }
};

// A value type laid out as Fixed is, which must never pass for one.
struct Other {
  int raw = 0;
};

// A value type that owns memory: its copies must still be destroyed by the collector.
struct Named {
  std::string text;
  static inline int alive = 0;
  explicit Named(std::string t) : text(std::move(t)) { ++alive; }
  // Declaring a copy constructor suppresses the implicit move, so a std::move of a Named lands
  // here too and keeps the count right.
  Named(const Named& o) : text(o.text) { ++alive; }
  ~Named() { --alive; }
};

class BindingTest : public ::testing::Test {
 protected:
  void SetUp() override {
    bindClass<Counter>(domain, "Counter")
        .constructor<>()
        .constructor<int>({"value"})
        .method("add", &Counter::add, {"n"})
        .method("get", &Counter::get)
        .method("fail", &Counter::fail)
        .method("failOddly", &Counter::failOddly)
        .method("call", [](Counter&, LuaRef fn) {
          // A Lua error raised inside a binding travels as the interpreter's own error.
          lua_State* L = fn.state();
          // The function is pushed on the calling state and run with lua_call, which has no
          // protection of its own, so an error passes through this binding to the script's pcall.
          fn.push(L);
          lua_call(L, 0, 0);
        }, {"fn"})
        .method("describe", [](const Counter& c, std::string_view prefix) { return std::string(prefix) + c.label; },
                {"prefix"})
        .property("Value", &Counter::get, &Counter::set)
        .field("label", &Counter::label)
        .staticMethod("twice", &Counter::twice, {"n"})
        .staticMethod("shared", [this]() -> Counter& { return shared; })
        .staticProperty("Instances", [] { return Counter::instances; });
    // Naming Counter as the base is what lets a Special be used where a Counter is expected; the
    // base is bound first.
    bindClass<Special, Counter>(domain, "Special").constructor<>().method("extra", &Special::extra);
    // Mixed additions treat an integer as whole units of 1024 raw: Fixed{1024} + 1 gives raw 2048,
    // in either operand order. The three __add entries are overloads, tried in the order given
    // here.
    bindValue<Fixed>(domain, "Fixed")
        .staticMethod("new", [](int raw) { return Fixed{raw}; }, {"raw"})
        .readonlyField("raw", &Fixed::raw)
        .metamethod("__add", [](const Fixed& a, const Fixed& b) { return a + b; })
        .metamethod("__add", [](const Fixed& a, int b) { return Fixed{a.raw + b * 1024}; })
        .metamethod("__add", [](int a, const Fixed& b) { return Fixed{a * 1024 + b.raw}; })
        .metamethod("__lt", [](const Fixed& a, const Fixed& b) { return a < b; })
        .metamethod("__eq", [](const Fixed& a, const Fixed& b) { return a == b; })
        .metamethod("__tostring", [](const Fixed& a) { return "Fixed(" + std::to_string(a.raw) + ")"; });
  }

  // Runs `code`; gives "" on success, else the logged error.
  std::string run(const std::string& code) {
    LogCapture log;
    if (domain.run(code)) return "";
    auto entries = log.entries();
    // A failure that logged nothing still gives a non-empty string, so it cannot be taken for
    // success.
    return entries.empty() ? "?" : entries.back().text;
  }

  Domain domain;
  // Handed out by reference through the "shared" binding, so script changes show here. It also
  // counts as one live instance throughout a test.
  Counter shared{5};
};

TEST_F(BindingTest, HostTypesLiveUnderTheHostTable) {
  // A failed assert inside the snippet makes run() return its message, which then differs from the
  // expected empty string.
  EXPECT_EQ(run(R"(
    assert(Counter == nil and host.Counter ~= nil)
    local c = host.Counter.new(3)
    assert(c:add(4) == 7 and c:get() == 7 and c.Value == 7)
    c.Value = 9
    assert(c:get() == 9)
    c.label = 'z'
    assert(c:describe('>') == '>z')
    assert(host.Counter.twice(2^53 // 1 + 1) == 2 * (2^53 // 1 + 1))
    assert(getmetatable(c) == 'protected' and getmetatable(host.Counter) == 'protected')
  )"), "");
}

TEST_F(BindingTest, WrongArgumentsRaiseErrorsNamingTheParameter) {
  struct Case {
    const char* code;
    const char* message;
  };
  // In a method call the receiver is argument 1, so n is #2, while for the static twice it is #1.
  // The value 1 << 40 is a valid Lua integer but does not fit the bound int, and 1.5 is a number
  // with no integer value; both are reported as out of range, unlike the string, which has the
  // wrong type.
  const Case cases[] = {
      {"host.Counter.new(1):add('x')", "Failed to call 'Counter:add': bad argument #2 'n' (integer expected, got string)."},
      {"host.Counter.new(1):add(1.5)", "bad argument #2 'n' (integer in range expected, got number)"},
      {"host.Counter.new(1):add(1 << 40)", "bad argument #2 'n' (integer in range expected, got integer)"},
      {"host.Counter.new(1):add()", "bad argument #2 'n' (integer expected, got no value)"},
      {"host.Counter.get({})", "bad argument #1 'self' (Counter expected, got table)"},
      {"host.Counter.twice(true)", "Failed to call 'Counter.twice': bad argument #1 'n' (integer expected, got boolean)."},
      {"host.Fixed.new(1).raw = 2", "Failed to set 'Fixed.raw': Fixed values are immutable."},
      {"host.Counter.new(1).nothing = 2", "Failed to set 'Counter.nothing': no such property."},
      {"host.Counter.Instances = 2", "Failed to set 'Counter.Instances': no such static property."},
      {"local x = host.Fixed.new(1) + 'a'", "no overload takes (Fixed, string)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.code);
    // A substring match, because the logged text can hold more than the message. The second
    // run(c.code) is evaluated only when the check fails.
    EXPECT_NE(run(c.code).find(c.message), std::string::npos) << run(c.code);
  }
}

TEST_F(BindingTest, HostExceptionsBecomeLuaErrorsThatScriptsCanCatch) {
  // Three sources of failure: a std::exception passes on its what() text, a thrown int gets a
  // fixed text, and a Lua error raised by the callback arrives as the same table, with code still
  // 7.
  EXPECT_EQ(run(R"(
    local ok, err = pcall(function() host.Counter.new():fail() end)
    assert(not ok and err:find("Failed to call 'Counter:fail': counter broke.", 1, true), err)
    ok, err = pcall(function() host.Counter.new():failOddly() end)
    assert(not ok and err:find("an unknown exception was thrown", 1, true), err)
    ok, err = pcall(function() host.Counter.new():call(function() error({code = 7}) end) end)
    assert(not ok and type(err) == 'table' and err.code == 7)
  )"), "");
}

TEST_F(BindingTest, DerivedTypesReachBaseMembers) {
  // add(2) on a fresh Special makes the value 2, so extra gives 102. The last line goes the other
  // way: a plain Counter is refused where a Special is needed.
  EXPECT_EQ(run(R"(
    local s = host.Special.new()
    s:add(2)
    assert(s:extra() == 102 and s.Value == 2)
    assert(host.Counter.get(s) == 2)
    assert(not pcall(host.Special.extra, host.Counter.new()))
  )"), "");
}

TEST_F(BindingTest, RedirectedMethodsReachTheirHandlerWithTheCallAsItStands) {
  // Binding the class again extends the binding made in SetUp, so only add changes and get still
  // works.
  bindClass<Counter>(domain, "Counter").redirect("add", [](lua_State* L) {
    lua_pushstring(L, "redirected");
    // The string is already on the stack and is subtracted. For c:add(1, 'two') the stack holds
    // the receiver, two arguments and the string, so 4 - 1 = 3.
    lua_pushinteger(L, lua_gettop(L) - 1);  // the receiver and the arguments
    return 2;
  });
  // 'two' would fail the typed conversion, yet the handler sees it untouched. The value stays 1
  // because Counter::add is not run, and Special picks up the redirect through its base.
  EXPECT_EQ(run(R"(
    local c = host.Counter.new(1)
    local what, n = c:add(1, 'two')
    assert(what == 'redirected' and n == 3 and c:get() == 1)
    what, n = host.Special.new():add()
    assert(what == 'redirected' and n == 1)
    assert(host.Counter.add == c.add)
  )"), "");
}

TEST_F(BindingTest, ReferencesToHostObjectsShareTheObject) {
  // Two calls to shared() must compare equal, and the add must reach the fixture's own object: 5 +
  // 1 = 6.
  EXPECT_EQ(run("local c = host.Counter.shared() c:add(1) assert(host.Counter.shared() == c)"), "");
  EXPECT_EQ(shared.value, 6);
}

TEST_F(BindingTest, ObjectsMadeByScriptsAreFreedByTheCollector) {
  // Taken as a baseline because the fixture's shared Counter is alive and must not be counted as a
  // leak.
  int before = Counter::instances;
  EXPECT_EQ(run("for i = 1, 10 do host.Counter.new(i) end"), "");
  domain.collectGarbage();
  EXPECT_EQ(Counter::instances, before);
}

TEST_F(BindingTest, ValueTypesAreImmutableWithOperators) {
  EXPECT_EQ(run(R"(
    local a, b = host.Fixed.new(1024), host.Fixed.new(2048)
    local c = a + b
    assert(c.raw == 3072 and a.raw == 1024)
    assert((a + 1).raw == 2048 and (1 + a).raw == 2048)
    assert(a < b and not (b < a) and a == host.Fixed.new(1024) and a ~= b)
    assert(tostring(c) == 'Fixed(3072)')
  )"), "");
}

TEST_F(BindingTest, StaticScriptCallsTakeHostObjects) {
  ASSERT_EQ(run("local M = class('M') function M.Take(c, n) return c:add(n) end"), "");
  auto owned = std::make_shared<Counter>(1);
  // A bare pointer works on the fixture's object, 5 + 2 = 7; the shared pointer in the next call
  // works on its own Counter, 1 + 2 = 3.
  EXPECT_EQ(*domain.invokeStatic("M", "Take", {Value::object(&shared), Value(2)}).result.get<std::int64_t>(), 7);
  EXPECT_EQ(*domain.invokeStatic("M", "Take", {Value::object(owned), Value(2)}).result.get<std::int64_t>(), 3);
  // A local type that no domain has bound, so the call must fail with a logged error rather than
  // pass an unknown object to the script.
  struct Unbound {} unbound;
  LogCapture log;
  EXPECT_FALSE(domain.invokeStatic("M", "Take", {Value::object(&unbound)}).ok);
  EXPECT_TRUE(log.contains("is not bound in this domain"));
}

TEST_F(BindingTest, DestroyedObjectsReadAsGone) {
  // A weak holder that a test can empty, as engine references do when their object is destroyed.
  struct Weak {
    std::weak_ptr<Counter> target;
    // The temporary lock ends on return, so the pointer is valid only while something else owns
    // the Counter, here the test's target.
    Counter* get() const { return target.lock().get(); }
  };
  auto target = std::make_shared<Counter>(1);
  lua_State* L = domain.state();
  // Leaves the boxed handle on the Lua stack; lua_setglobal pops it and stores it as obj.
  stack_detail::pushBox<HandleBox<Counter, Weak>>(L, &typeOf<Counter>(), Weak{target});
  lua_setglobal(L, "obj");
  EXPECT_EQ(run("assert(not host.IsNull(obj) and obj:get() == 1 and host.IsNull(nil))"), "");
  // Drops the only owner. The script still holds the same obj, which now reads as null and is
  // refused as a receiver.
  target.reset();
  EXPECT_EQ(run("assert(host.IsNull(obj))"), "");
  EXPECT_NE(run("obj:get()").find("Counter expected, got a destroyed Counter"), std::string::npos);
}

TEST_F(BindingTest, OverloadsResolveInBindingOrderForExactAndConvertedArguments) {
  bindValue<Other>(domain, "Other").staticMethod("new", [](int raw) { return Other{raw}; }, {"raw"});
  // Adds four overloads under one name. They are tried in this order and the first that accepts
  // the arguments wins, not the closest one, so the Special overload is not reached by a Special.
  bindClass<Counter>(domain, "Counter")
      .staticMethod("which", [](const Counter&) { return std::string("counter"); }, {"c"})
      .staticMethod("which", [](const Special&) { return std::string("special"); }, {"c"})
      .staticMethod("which", [](const Fixed&, const Fixed&) { return std::string("pair"); }, {"a", "b"})
      .staticMethod("which", [](const Fixed&, int) { return std::string("fixed, int"); }, {"a", "b"});
  struct Case {
    const char* call;
    const char* result;  // or the error text
  };
  // F(1), 2.0 reaches the int overload because 2.0 has an exact integer value, while 1.5 has none.
  // When several overloads exist, the error lists the argument types; when there is one, as for
  // __lt and add, it names the argument that failed.
  const Case cases[] = {
      {"W(host.Counter.new())", "counter"},
      {"W(host.Special.new())", "counter"},  // the first overload takes a derived object
      {"W(F(1), F(2))", "pair"},
      {"W(F(1), 2)", "fixed, int"},
      {"W(F(1), 2.0)", "fixed, int"},
      {"W(F(1), F(2), 3)", "no overload takes (Fixed, Fixed, integer)"},
      {"W(F(1), host.Other.new(2))", "no overload takes (Fixed, Other)"},
      {"W(host.Other.new(1), F(2))", "no overload takes (Other, Fixed)"},
      {"F(1) + host.Other.new(2)", "no overload takes (Fixed, Other)"},
      {"1.5 + F(1)", "no overload takes (number, Fixed)"},  // the last overload is not alone
      {"F(1) < host.Other.new(2)", "bad argument #2 (Fixed expected, got Other)"},
      {"host.Counter.new(1):add(host.Counter.new(2))", "bad argument #2 'n' (integer expected, got Counter)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.call);
    // W and F are locals, but result is global so that the host can read it after the chunk has
    // ended.
    const std::string code = std::string("local W, F = host.Counter.which, host.Fixed.new\nresult = ") + c.call;
    const std::string error = run(code);
    // result in the table holds either the returned string or part of the error, so the outcome of
    // the run decides which check applies.
    if (error.empty()) {
      lua_getglobal(domain.state(), "result");
      EXPECT_STREQ(lua_tostring(domain.state(), -1), c.result);
      lua_pop(domain.state(), 1);
    } else {
      EXPECT_NE(error.find(c.result), std::string::npos) << error;
    }
  }
}

TEST_F(BindingTest, ValueTypesReachScriptsAsCopiesAndAreDestroyedByTheCollector) {
  // The binding below returns this shared pointer, but Fixed is a value type, so the script gets a
  // copy of what it points to.
  auto held = std::make_shared<Fixed>(Fixed{7});
  bindValue<Named>(domain, "Named")
      .staticMethod("new", [](std::string text) { return Named(std::move(text)); }, {"text"})
      .readonlyField("text", &Named::text)
      .metamethod("__concat", [](const Named& a, const Named& b) { return Named(a.text + b.text); });
  bindValue<Fixed>(domain, "Fixed").staticMethod("held", [held] { return held; });
  const int before = Named::alive;
  // Each turn makes at least three Named objects, the two operands and their concatenation, and
  // keeps none of them. kept stays reachable for the next snippet.
  EXPECT_EQ(run(R"(
    for i = 1, 100 do assert((host.Named.new('a') .. host.Named.new('b')).text == 'ab') end
    kept = host.Fixed.held()
  )"), "");
  held->raw = 8;
  // The copy taken earlier still reads 7, while a fresh call copies the changed 8.
  EXPECT_EQ(run("assert(kept.raw == 7 and host.Fixed.held().raw == 8)"), "");
  domain.collectGarbage();
  EXPECT_EQ(Named::alive, before);
}

}  // namespace
}  // namespace harbor::script
