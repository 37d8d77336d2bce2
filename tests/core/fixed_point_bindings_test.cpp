/*
 * Runs Lua scripts against the registered host types LNumber, XNumber and XVector2 and checks that
 * they behave like the C++ values behind them. A failed script assert comes back as the text
 * returned by run, so tests expect "" for success or search the text for the expected error. One
 * test also reads a result table straight from the Lua state and compares it with values computed
 * in C++.
 */
#include "core/fixed_point_bindings.h"

#include <random>
#include <string>

#include <gtest/gtest.h>

#include "core/lnumber.h"
#include "platform/engine/console_log.h"
#include "platform/script/domain.h"

namespace harbor {
namespace {

class FixedPointBindings : public ::testing::Test {
 protected:
  void SetUp() override { registerFixedPointBindings(domain); }

  // Runs `code`; gives "" on success, else the logged error.
  std::string run(const std::string& code) {
    // Lives only for this call, so the last entry belongs to this script. A failure that logged
    // nothing gives "?" and cannot pass for success.
    engine::LogCapture log;
    if (domain.run(code)) return "";
    auto entries = log.entries();
    return entries.empty() ? "?" : entries.back().text;
  }

  script::Domain domain;
};

TEST_F(FixedPointBindings, ScriptArithmeticGivesTheSameRawValuesAsTheHost) {
  // A fixed sequence of operations on random operands, once in Lua and once in C++.
  std::mt19937_64 rng(4242);
  // The operands are written into the script as integer literals, so both languages start from
  // identical raw values.
  std::string operands = "local ops = {";
  std::vector<int64_t> values;
  for (int i = 0; i < 400; ++i) {
    // Picks a width of 1 to 50 bits first, which mixes tiny and huge operands. The shift stays
    // between 14 and 63, never the undefined 64. Zero can come up, so division and modulo by zero
    // are compared too.
    const int bits = 1 + static_cast<int>(rng() % 50);
    int64_t v = static_cast<int64_t>(rng() >> (64 - bits));
    if (rng() & 1) v = -v;
    values.push_back(v);
    operands += std::to_string(v) + ",";
  }
  operands += "}\n";
  engine::LogCapture quiet;  // saturation lines
  std::vector<int64_t> expected;
  for (size_t i = 0; i + 1 < values.size(); ++i) {
    const LNumber a = LNumber::Create_Row(values[i]), b = LNumber::Create_Row(values[i + 1]);
    // The seven expressions must match the script's list in number and order, since results are
    // compared by position: 399 neighbouring pairs give 2793 values.
    for (const LNumber r : {a + b, a - b, a * b, a / b, a % b, -a, a * LNumber::Create(2, 5000) + LNumber::one}) expected.push_back(r.raw);
  }
  const std::string code = operands + R"(
    local L = host.LNumber
    local out = {}
    for i = 1, #ops - 1 do
      local a, b = L.Create_Row(ops[i]), L.Create_Row(ops[i + 1])
      for _, r in ipairs({a + b, a - b, a * b, a / b, a % b, -a, a * L.Create(2, 5000) + L.Create(1, 0)}) do
        out[#out + 1] = r.raw
      end
    end
    results = out
  )";
  ASSERT_EQ(run(code), "");
  lua_State* L = domain.state();
  lua_getglobal(L, "results");
  ASSERT_TRUE(lua_istable(L, -1));
  ASSERT_EQ(luaL_len(L, -1), static_cast<lua_Integer>(expected.size()));
  for (size_t i = 0; i < expected.size(); ++i) {
    // Lua tables count from 1, hence i + 1. Each value is popped again so the Lua stack does not
    // grow.
    lua_geti(L, -1, static_cast<lua_Integer>(i + 1));
    ASSERT_EQ(lua_tointeger(L, -1), expected[i]) << "result " << i;
    lua_pop(L, 1);
  }
  lua_pop(L, 1);
}

TEST_F(FixedPointBindings, LNumberMembersAndMixedIntegers) {
  // One is 16384 raw, and the second argument of Create counts ten-thousandths, so Create(1, 5000)
  // is 16384 + 8192 = 24576 and its square, 2.25, is 36864. Plain integers work on either side of
  // an operator.
  EXPECT_EQ(run(R"lua(
    local L = host.LNumber
    local x = L.Create(1, 5000)
    assert(x.raw == 24576 and (x * x).raw == 36864)
    assert(L.Create(-1, -5000).raw == 24576 and L.Create(0, -5000).raw == -8192)
    assert((L.Create_Row(32768) / L.Create_Row(-16384)).raw == -32769)
    assert(L.Create_Row(-24576):Floor() == -2 and L.Create_Row(-24576):Ceiling() == -1)
    local one, zero = L.Create(1, 0), L.Create_Row(0)
    assert(one:CompareTo(1) == 1 and one:CompareTo(one) == 0 and zero:CompareTo(one) == -1)
    assert(x:ToString() == "1.5000" and tostring(-x) == "-1.5000" and x:ToString("F1") == "1.5")
    assert((x + 1).raw == 24576 + 16384 and (2 * x).raw == 49152 and (3 - x).raw == 24576)
    assert(x < 2 and 1 < x and x <= x and not (x < x) and x == L.Create_Row(24576) and x ~= one)
    assert((L.Create_Row(-7) % L.Create_Row(0)).raw == -7)
  )lua"), "");
}

TEST_F(FixedPointBindings, ValuesAreImmutableAndFloatsAreRefused) {
  // Only part of each message is checked. Integers mix with LNumber, but a float such as 1.5 finds
  // no overload, which keeps inexact values out of fixed-point results.
  EXPECT_NE(run("host.LNumber.Create(1, 0).raw = 3").find("immutable"), std::string::npos);
  EXPECT_NE(run("local y = host.LNumber.Create(1, 0) + 1.5").find("no overload"), std::string::npos);
  EXPECT_NE(run("local y = host.LNumber.Create(1, 0):ToString('Q')").find("unknown format"), std::string::npos);
}

TEST_F(FixedPointBindings, XNumberAndXVector2AreValues) {
  // Here one is 1024 raw and the second argument counts thousandths, so 1.5 is 1536. The last
  // assert builds the vector anew, which shows that equality goes by value, not identity.
  EXPECT_EQ(run(R"lua(
    local X = host.XNumber
    local a = X.create(-1, -500)
    assert(a.raw == 1536 and tostring(a) == "1.500" and X.create_row(7).raw == 7)
    assert(X.create_row(1) < X.create_row(2) and X.create_row(2) == X.create_row(2))
    local v = host.XVector2.new(a, X.create_row(-1024))
    assert(v.x == a and v.y.raw == -1024 and tostring(v) == "(1.500, -1.000)")
    assert(v == host.XVector2.new(a, X.create_row(-1024)))
  )lua"), "");
}

}  // namespace
}  // namespace harbor
