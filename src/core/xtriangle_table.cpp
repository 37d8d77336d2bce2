#include "core/xtriangle_table.h"

namespace harbor {
namespace {

// Series evaluation in long double at compile time: far more precise than the 1/1024 steps the
// tables resolve, and independent of the target's maths library.
using Real = long double;
constexpr Real kPi = 3.14159265358979323846264338327950288L;

constexpr Real sqrtOf(Real v) {
  if (v <= 0) return 0;
  Real x = v < 1 ? 1 : v;
  for (int i = 0; i < 200; ++i) {
    const Real next = (x + v / x) / 2;
    if (next == x) break;
    x = next;
  }
  return x;
}

// Taylor series of cos about 0; for |x| <= pi the terms fall below 1e-30 well before 60.
constexpr Real cosOf(Real x) {
  Real term = 1, sum = 1;
  for (int n = 1; n < 60; ++n) {
    term *= -x * x / ((2 * n - 1) * (2 * n));
    sum += term;
  }
  return sum;
}

// asin by its series for |x| <= 1/2, and asin(x) = pi/2 - 2·asin(sqrt((1 - x) / 2)) above.
constexpr Real asinSeries(Real x) {
  Real term = x, sum = x;
  for (int n = 1; n < 80; ++n) {
    term *= x * x * (2 * n - 1) * (2 * n - 1) / ((2 * n) * (2 * n + 1));
    sum += term;
  }
  return sum;
}
constexpr Real asinOf(Real x) { return x <= 0.5L ? asinSeries(x) : kPi / 2 - 2 * asinSeries(sqrtOf((1 - x) / 2)); }

// atan for 0 <= x <= 1: two halvings atan(x) = 2·atan(x / (1 + sqrt(1 + x²))) bring x below 0.2.
constexpr Real atanOf(Real x) {
  for (int i = 0; i < 2; ++i) x = x / (1 + sqrtOf(1 + x * x));
  Real power = x, sum = x;
  for (int n = 1; n < 40; ++n) {
    power *= -x * x;
    sum += power / (2 * n + 1);
  }
  return 4 * sum;
}

constexpr int32_t floorOf(Real v) {
  const auto t = static_cast<int32_t>(v);
  return (static_cast<Real>(t) > v) ? t - 1 : t;
}

constexpr std::array<int32_t, 3217> makeCos() {
  std::array<int32_t, 3217> t{};
  for (int i = 0; i < 3217; ++i) t[static_cast<size_t>(i)] = floorOf(1024 * cosOf(static_cast<Real>(i) / 1024));
  t[1] = 1024;
  return t;
}

constexpr std::array<int32_t, 1025> makeAsin() {
  std::array<int32_t, 1025> t{};
  for (int i = 0; i < 1025; ++i) t[static_cast<size_t>(i)] = floorOf(1024 * asinOf(static_cast<Real>(i) / 1024));
  return t;
}

constexpr std::array<int32_t, 1025> makeAtan() {
  std::array<int32_t, 1025> t{};
  for (int i = 0; i < 1025; ++i) t[static_cast<size_t>(i)] = floorOf(1024 * atanOf(static_cast<Real>(i) / 1024) + 0.5L);
  return t;
}

constexpr auto kCos = makeCos();
constexpr auto kAsin = makeAsin();
constexpr auto kAtan = makeAtan();

static_assert(kCos[0] == 1024 && kCos[1] == 1024 && kCos[1607] == 1 && kCos[1608] == 0 && kCos[1609] == -1 && kCos[3216] == -1024);
static_assert(kAsin[1021] == 1530 && kAsin[1022] == 1544 && kAsin[1023] == 1563 && kAsin[1024] == 1608);
static_assert(kAtan[1024] == 804);

}  // namespace

const std::array<int32_t, 3217> XTriangleTable::cosTable = kCos;
const std::array<int32_t, 1025> XTriangleTable::asinTable = kAsin;
const std::array<int32_t, 1025> XTriangleTable::atanTable = kAtan;

}  // namespace harbor
