#include "platform/script/proxy.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "platform/engine/console_log.h"
#include "platform/script/binding.h"

namespace harbor::script {
namespace {

// A host type with two overridable operations, as the adapters' base types are.
class Shape {
 public:
  static inline int alive = 0;
  Shape() { ++alive; }
  virtual ~Shape() { --alive; }
  virtual int area(int scale) { return scale; }
  virtual std::string name() { return "shape"; }
  int describe() { return area(10); }
};

class ShapeProxy final : public Shape, public ScriptProxy {
 public:
  int area(int scale) override {
    ++areaCalls;
    return forward<int>(m_area, "Area", 1, [&] { return Shape::area(scale); }, scale);
  }
  std::string name() override {
    return forward<std::string>(m_name, "Name", 0, [&] { return Shape::name(); });
  }
  int areaCalls = 0;

 private:
  Method m_area;
  Method m_name;
};

class ProxyTest : public ::testing::Test {
 protected:
  void SetUp() override {
    bindClass<Shape>(domain, "Shape")
        .method("area", &Shape::area, {"scale"})
        .method("name", &Shape::name)
        .method("describe", &Shape::describe)
        .staticMethod("keep", [this](std::shared_ptr<Shape> s) { kept = std::move(s); }, {"shape"});
    registerAdapter<Shape, ShapeProxy>(domain);
    ASSERT_TRUE(domain.run(R"(
      Square = class('Square', host.Shape)
      function Square:ctor(side) self.side = side end
      function Square:Area(scale)
        if fail then error('area failed') end
        -- The base operation comes back into the proxy and runs the host's own code.
        return self.side * self.side * host.Shape.area(self, scale)
      end
      Bad = class('Bad', host.Shape)
      function Bad:Area(scale) return 'big' end
      function Bad:Name(x, y) return 'wrong count' end
    )"));
  }

  Domain domain;
  std::shared_ptr<Shape> kept;
};

TEST_F(ProxyTest, OverrideRunsAndMissingOperationFallsBackToTheHost) {
  ASSERT_TRUE(domain.run("host.Shape.keep(Square.new(3))"));
  ASSERT_TRUE(kept);
  EXPECT_EQ(kept->area(2), 18);
  EXPECT_EQ(kept->describe(), 90);
  EXPECT_EQ(kept->name(), "shape");
  ASSERT_TRUE(domain.run("local s = Square.new(2) assert(s:describe() == 40 and s:name() == 'shape' and s.side == 2)"));
}

TEST_F(ProxyTest, ScriptErrorInAnOverrideLeavesTheProxyUsable) {
  ASSERT_TRUE(domain.run("host.Shape.keep(Square.new(3)) fail = true"));
  EXPECT_THROW(kept->area(1), ScriptError);
  ASSERT_TRUE(domain.run("fail = false"));
  EXPECT_EQ(kept->area(1), 9);  // the script runs again, not the fallback
}

TEST_F(ProxyTest, WrongResultTypesAndParameterCountsAreNotTakenAsOverrides) {
  ASSERT_TRUE(domain.run("host.Shape.keep(Bad.new())"));
  EXPECT_THROW(kept->area(1), ScriptError);
  EXPECT_EQ(kept->name(), "shape");  // Name(x, y) does not match name()
}

TEST_F(ProxyTest, MethodsAreLookedUpOnceAndTheirAbsenceRemembered) {
  ASSERT_TRUE(domain.run("host.Shape.keep(Square.new(1))"));
  EXPECT_EQ(kept->name(), "shape");
  ASSERT_TRUE(domain.run("function Square:Name() return 'late' end"));
  EXPECT_EQ(kept->name(), "shape");
}

TEST_F(ProxyTest, HostHoldingTheProxyPinsTheScriptObject) {
  int before = Shape::alive;
  ASSERT_TRUE(domain.run("host.Shape.keep(Square.new(4))"));
  domain.collectGarbage();
  ASSERT_EQ(Shape::alive, before + 1);
  EXPECT_EQ(kept->area(1), 16);  // the script object is still there
  kept.reset();
  domain.collectGarbage();
  EXPECT_EQ(Shape::alive, before);
}

TEST_F(ProxyTest, ProxyHandedBackToScriptsIsTheScriptObject) {
  ASSERT_TRUE(domain.run("original = Square.new(5) host.Shape.keep(original)"));
  lua_State* L = domain.state();
  push(L, kept.get());
  lua_getglobal(L, "original");
  EXPECT_TRUE(lua_rawequal(L, -1, -2));
  lua_pop(L, 2);
}

TEST_F(ProxyTest, EngineOwnedProxiesPinTheirScriptObjectUntilDestroyed) {
  ASSERT_TRUE(domain.run("weak = setmetatable({}, {__mode = 'v'}) weak.o = setmetatable({}, Square)"));
  lua_State* L = domain.state();
  auto proxy = std::make_unique<ShapeProxy>();
  lua_getglobal(L, "weak");
  lua_getfield(L, -1, "o");
  proxy->link(L, -1, Ownership::Engine);
  stack_detail::pushBox<RawBox<Shape>>(L, &typeOf<Shape>(), proxy.get());
  setHostObject(L, -2);
  lua_pop(L, 2);
  domain.collectGarbage();
  ASSERT_TRUE(domain.run("assert(weak.o ~= nil) weak.o.side = 3"));
  EXPECT_EQ(proxy->area(1), 9);
  proxy.reset();
  domain.collectGarbage();
  ASSERT_TRUE(domain.run("assert(weak.o == nil)"));
}

TEST_F(ProxyTest, HostTypeWithoutAnAdapterCannotBeDerivedFrom) {
  struct Plain {};
  bindClass<Plain>(domain, "Plain");
  engine::LogCapture log;
  EXPECT_FALSE(domain.run("local P = class('P', host.Plain) P.new()"));
  EXPECT_TRUE(log.contains("host type 'Plain' cannot be derived from by scripts"));
}

}  // namespace
}  // namespace harbor::script
