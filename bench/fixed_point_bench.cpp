// Fixed-point arithmetic against native integers and floats, table trigonometry and square
// roots against the C library, libfixmath's Q16.16 as the peer library, and LNumber arithmetic
// from Lua against plain Lua integers. Each benchmark runs over the same 1024 operands; compare
// items_per_second of each pair.

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "core/fixed_point_bindings.h"
#include "core/lnumber.h"
#include "core/xint_math.h"
#include "core/xnumber.h"
#include "platform/script/domain.h"

#ifdef HARBOR_HAVE_LIBFIXMATH
#include <libfixmath/fix16.h>
#endif

namespace {

using harbor::LNumber;
using harbor::XIntMath;
using harbor::XNumber;

// Runs each operation over operand arrays built beforehand from fixed seeds. The helpers asX, asL
// and asFloat turn one set of raw integers into the different number types, so that the benchmarks
// of a group can work on the same values, and pairwise() and unary() time the operation over them.
// The Lua pair goes through luaLoop instead, which wraps a script body in a global function and
// calls it once per iteration.
constexpr size_t kCount = 1024;

// Operands of moderate size and never zero, so that no road takes a shortcut.
template <class T>
std::vector<T> operands(T lo, T hi, uint32_t seed) {
  std::mt19937_64 rng(seed);
  std::uniform_int_distribution<int64_t> dist(static_cast<int64_t>(lo), static_cast<int64_t>(hi));
  std::vector<T> v(kCount);
  for (auto& x : v) {
    // Zero is drawn again, so these arrays can serve as divisors. The range must hold some other
    // value, or this loop would not end.
    do x = static_cast<T>(dist(rng));
    while (x == 0);
  }
  return v;
}

// Both vectors need at least kCount elements, as nothing checks their length. DoNotOptimize on
// each result keeps the compiler from dropping the operation.
template <class T, class Op>
void pairwise(benchmark::State& state, const std::vector<T>& a, const std::vector<T>& b, Op op) {
  for (auto _ : state) {
    for (size_t i = 0; i < kCount; ++i) {
      auto r = op(a[i], b[i]);
      benchmark::DoNotOptimize(r);
    }
  }
  // Counts single operations, 1,024 per iteration, which makes items_per_second comparable between
  // benchmarks.
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * kCount));
}

// Raw values: each helper below decides what they mean in its own type. They are filled before
// main, so the static arrays inside the benchmarks can read them.
const auto kInt32A = operands<int32_t>(-200000, 200000, 1), kInt32B = operands<int32_t>(-20000, 20000, 2);
const auto kInt64A = operands<int64_t>(-(int64_t{1} << 40), int64_t{1} << 40, 3), kInt64B = operands<int64_t>(-(int64_t{1} << 20), int64_t{1} << 20, 4);

std::vector<XNumber> asX(const std::vector<int32_t>& v) {
  std::vector<XNumber> out;
  for (int32_t r : v) out.push_back(XNumber::create_row(r));
  return out;
}
std::vector<LNumber> asL(const std::vector<int64_t>& v) {
  std::vector<LNumber> out;
  for (int64_t r : v) out.push_back(LNumber::Create_Row(r));
  return out;
}
// scale is the raw value of one whole unit: 1,024 to match XNumber and 16,384 to match LNumber.
// Raw 1,536 at scale 1,024 becomes 1.5.
template <class F, class T>
std::vector<F> asFloat(const std::vector<T>& v, double scale) {
  std::vector<F> out;
  for (T r : v) out.push_back(static_cast<F>(r / scale));
  return out;
}

void BM_Int32_Multiply(benchmark::State& s) { pairwise(s, kInt32A, kInt32B, [](int32_t a, int32_t b) { return a * b; }); }
void BM_Float_Multiply(benchmark::State& s) {
  // Static because the library may call a benchmark function several times while it looks for an
  // iteration count; the conversion happens once, ahead of the timed loop.
  static const auto a = asFloat<float>(kInt32A, 1024), b = asFloat<float>(kInt32B, 1024);
  pairwise(s, a, b, [](float x, float y) { return x * y; });
}
void BM_XNumber_Multiply(benchmark::State& s) {
  static const auto a = asX(kInt32A), b = asX(kInt32B);
  pairwise(s, a, b, [](XNumber x, XNumber y) { return x * y; });
}
void BM_Int32_Divide(benchmark::State& s) { pairwise(s, kInt32A, kInt32B, [](int32_t a, int32_t b) { return a / b; }); }
void BM_Float_Divide(benchmark::State& s) {
  static const auto a = asFloat<float>(kInt32A, 1024), b = asFloat<float>(kInt32B, 1024);
  pairwise(s, a, b, [](float x, float y) { return x / y; });
}
void BM_XNumber_Divide(benchmark::State& s) {
  static const auto a = asX(kInt32A), b = asX(kInt32B);
  pairwise(s, a, b, [](XNumber x, XNumber y) { return x / y; });
}

// The largest product is 2^40 * 2^20 = 2^60, which stays inside a signed 64-bit integer.
void BM_Int64_Multiply(benchmark::State& s) { pairwise(s, kInt64A, kInt64B, [](int64_t a, int64_t b) { return a * b; }); }
void BM_Double_Multiply(benchmark::State& s) {
  static const auto a = asFloat<double>(kInt64A, 16384), b = asFloat<double>(kInt64B, 16384);
  pairwise(s, a, b, [](double x, double y) { return x * y; });
}
// 40-bit by 20-bit raws: products that still fit 64 bits.
void BM_LNumber_Multiply(benchmark::State& s) {
  static const auto a = asL(kInt64A), b = asL(kInt64B);
  pairwise(s, a, b, [](LNumber x, LNumber y) { return x * y; });
}
void BM_LNumber_MultiplyFastRoad(benchmark::State& s) {
  // Raws of at most 2^30 and 2^20 keep the product within 2^50.
  static const auto a = asL(operands<int64_t>(-(int64_t{1} << 30), int64_t{1} << 30, 5)), b = asL(kInt64B);
  pairwise(s, a, b, [](LNumber x, LNumber y) { return x * y; });
}
// Products beyond 2^63 whose results fit: the 128-bit road without saturation.
void BM_LNumber_MultiplyWideRoad(benchmark::State& s) {
  // Raw products run from 2^44 * 2^24 = 2^68 to 2^46 * 2^26 = 2^72. Taking off the 14 fraction
  // bits leaves 2^54 to 2^58, which fits 64 bits again.
  static const auto a = asL(operands<int64_t>(int64_t{1} << 44, int64_t{1} << 46, 11)),
                    b = asL(operands<int64_t>(int64_t{1} << 24, int64_t{1} << 26, 12));
  pairwise(s, a, b, [](LNumber x, LNumber y) { return x * y; });
}
void BM_Int64_Divide(benchmark::State& s) { pairwise(s, kInt64A, kInt64B, [](int64_t a, int64_t b) { return a / b; }); }
void BM_Double_Divide(benchmark::State& s) {
  static const auto a = asFloat<double>(kInt64A, 16384), b = asFloat<double>(kInt64B, 16384);
  pairwise(s, a, b, [](double x, double y) { return x / y; });
}
void BM_LNumber_Divide(benchmark::State& s) {
  static const auto a = asL(kInt64A), b = asL(kInt64B);
  pairwise(s, a, b, [](LNumber x, LNumber y) { return x / y; });
}
// A fixed-point quotient is a * 2^14 / b. The smallest dividend here already gives 2^49 * 2^14 =
// 2^63, one past the largest signed 64-bit value, while the quotient is at most 2^52.
void BM_LNumber_DivideWideRoad(benchmark::State& s) {
  // Divisors of at least one whole unit keep the quotients in range (no saturation lines).
  static const auto a = asL(operands<int64_t>(int64_t{1} << 49, int64_t{1} << 52, 6)), b = asL(operands<int64_t>(int64_t{1} << 14, int64_t{1} << 20, 10));
  pairwise(s, a, b, [](LNumber x, LNumber y) { return x / y; });
}

template <class T, class Op>
void unary(benchmark::State& state, const std::vector<T>& a, Op op) {
  for (auto _ : state) {
    for (size_t i = 0; i < kCount; ++i) {
      auto r = op(a[i]);
      benchmark::DoNotOptimize(r);
    }
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * kCount));
}

// At 1,024 per unit this is about -19.5 to 19.5, in radians for std::sin: a little over three full
// turns each way, so bringing the angle into range is part of the timed work.
const auto kAngles = operands<int32_t>(-20000, 20000, 7);
// Starts at 1 so that no root is taken of a negative number, and reaches 2^30 / 1,024 = 1,048,576.
const auto kRoots = operands<int32_t>(1, 1 << 30, 8);

void BM_Std_Sin(benchmark::State& s) {
  static const auto a = asFloat<float>(kAngles, 1024);
  unary(s, a, [](float x) { return std::sin(x); });
}
void BM_XIntMath_Sin(benchmark::State& s) {
  static const auto a = asX(kAngles);
  unary(s, a, [](XNumber x) { return XIntMath::Sin(x); });
}
void BM_XIntMath_Cos(benchmark::State& s) {
  static const auto a = asX(kAngles);
  unary(s, a, [](XNumber x) { return XIntMath::Cos(x); });
}
void BM_Std_Sqrt(benchmark::State& s) {
  static const auto a = asFloat<float>(kRoots, 1024);
  unary(s, a, [](float x) { return std::sqrt(x); });
}
void BM_XIntMath_Sqrt(benchmark::State& s) {
  static const auto a = asX(kRoots);
  unary(s, a, [](XNumber x) { return XIntMath::Sqrt(x); });
}

#ifdef HARBOR_HAVE_LIBFIXMATH
// Q16.16 operands of the same values.
std::vector<fix16_t> asFix16(const std::vector<int32_t>& v) {
  std::vector<fix16_t> out;
  // Q16.16 has 65,536 steps per unit against 1,024, a factor of 64 or six bits: raw 1,024 becomes
  // 65,536, which is 1.0 in both.
  for (int32_t r : v) out.push_back(static_cast<fix16_t>(r) << 6);
  return out;
}
void BM_Fix16_Multiply(benchmark::State& s) {
  // Each value is multiplied by itself: at most about 19.5 squared, or 381, well within the Q16.16
  // limit of just under 32,768.
  static const auto a = asFix16(kInt32B), b = asFix16(kInt32B);
  pairwise(s, a, b, [](fix16_t x, fix16_t y) { return fix16_mul(x, y); });
}
void BM_Fix16_Divide(benchmark::State& s) {
  static const auto a = asFix16(kInt32B), b = asFix16(kInt32B);
  pairwise(s, a, b, [](fix16_t x, fix16_t y) { return fix16_div(x, y); });
}
void BM_Fix16_Sin(benchmark::State& s) {
  static const auto a = asFix16(kAngles);
  unary(s, a, [](fix16_t x) { return fix16_sin(x); });
}
void BM_Fix16_Sqrt(benchmark::State& s) {
  // A range of its own instead of kRoots: 2^24 shifted by six bits is 2^30 and fits 32 bits, while
  // 2^30 shifted the same way would not.
  static const auto a = asFix16(operands<int32_t>(1, 1 << 24, 9));
  unary(s, a, [](fix16_t x) { return fix16_sqrt(x); });
}
BENCHMARK(BM_Fix16_Multiply);
BENCHMARK(BM_Fix16_Divide);
BENCHMARK(BM_Fix16_Sin);
BENCHMARK(BM_Fix16_Sqrt);
#endif

// The same loop of additions, multiplications and a division, once on Lua integers and once on
// LNumber userdata: the price of immutable host values in scripts.
void luaLoop(benchmark::State& state, const char* body) {
  harbor::script::Domain domain;
  // Has to come before the script runs, because its first line reads host.LNumber.
  harbor::registerFixedPointBindings(domain);
  // The body is pasted into loop(n): it may use n and L, and it should return one value, since the
  // call below asks for one result.
  const std::string code = std::string("local L = host.LNumber\nfunction loop(n)\n") + body + "\nend";
  if (!domain.run(code)) {
    state.SkipWithError("script failed");
    return;
  }
  lua_State* L = domain.state();
  for (auto _ : state) {
    lua_getglobal(L, "loop");
    lua_pushinteger(L, static_cast<lua_Integer>(kCount));
    if (!domain.protectedCall(1, 1, nullptr)) {
      state.SkipWithError("loop failed");
      return;
    }
    // Takes the result off again, so the Lua stack is at the same height before each iteration.
    lua_pop(L, 1);
  }
  // Each pass of the script loop does four operations (add, multiply, subtract, divide), so one
  // call counts as 4,096 items.
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * kCount * 4));
}
void BM_Lua_IntegerArithmetic(benchmark::State& s) {
  // The first pass gives (0 + 370368 - 1) // 3 = 123455 and the second 164607. Dividing by 3 each
  // time keeps acc below 185,184, so the numbers do not grow with n.
  luaLoop(s, "local a, b, acc = 123456, 3, 0\nfor i = 1, n do acc = (acc + a * b - i) // b end\nreturn acc");
}
void BM_Lua_LNumberArithmetic(benchmark::State& s) {
  // Subtracts a constant made before the loop rather than i, so no pass has to turn an integer
  // into an LNumber.
  luaLoop(s, "local a, b, acc = L.Create_Row(123456), L.Create(3, 0), L.Create_Row(0)\n"
             "local one = L.Create(1, 0)\nfor i = 1, n do acc = (acc + a * b - one) / b end\nreturn acc");
}

// Results are printed in registration order, which puts the native types directly above the
// fixed-point type they are compared with.
BENCHMARK(BM_Int32_Multiply);
BENCHMARK(BM_Float_Multiply);
BENCHMARK(BM_XNumber_Multiply);
BENCHMARK(BM_Int32_Divide);
BENCHMARK(BM_Float_Divide);
BENCHMARK(BM_XNumber_Divide);
BENCHMARK(BM_Int64_Multiply);
BENCHMARK(BM_Double_Multiply);
BENCHMARK(BM_LNumber_Multiply);
BENCHMARK(BM_LNumber_MultiplyFastRoad);
BENCHMARK(BM_LNumber_MultiplyWideRoad);
BENCHMARK(BM_Int64_Divide);
BENCHMARK(BM_Double_Divide);
BENCHMARK(BM_LNumber_Divide);
BENCHMARK(BM_LNumber_DivideWideRoad);
BENCHMARK(BM_Std_Sin);
BENCHMARK(BM_XIntMath_Sin);
BENCHMARK(BM_XIntMath_Cos);
BENCHMARK(BM_Std_Sqrt);
BENCHMARK(BM_XIntMath_Sqrt);
BENCHMARK(BM_Lua_IntegerArithmetic);
BENCHMARK(BM_Lua_LNumberArithmetic);

}  // namespace

BENCHMARK_MAIN();
