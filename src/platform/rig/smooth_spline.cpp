#include "platform/rig/smooth_spline.h"

#include <algorithm>
#include <vector>

namespace harbor::rig {

using engine::Vec4;

namespace {

// Solves the tridiagonal system a[i] x[i-1] + b[i] x[i] + c[i] x[i+1] = r[i] (Thomas).
std::vector<Vec4> solveTridiagonal(const std::vector<float>& a, std::vector<float> b, const std::vector<float>& c,
                                   std::vector<Vec4> r) {
  size_t n = r.size();
  for (size_t i = 1; i < n; ++i) {
    float m = a[i] / b[i - 1];
    b[i] -= m * c[i - 1];
    r[i] = r[i] - r[i - 1] * m;
  }
  std::vector<Vec4> x(n);
  x[n - 1] = r[n - 1] / b[n - 1];
  for (size_t i = n - 1; i-- > 0;) x[i] = (r[i] - x[i + 1] * c[i]) / b[i];
  return x;
}

bool copyShort(std::span<const Vec4> knots, std::span<Vec4> ctrl1, std::span<Vec4> ctrl2) {
  if (knots.size() >= 2) return false;
  std::copy(knots.begin(), knots.end(), ctrl1.begin());
  std::copy(knots.begin(), knots.end(), ctrl2.begin());
  return true;
}

}  // namespace

void computeSmoothControlPoints(std::span<const Vec4> k, std::span<Vec4> ctrl1, std::span<Vec4> ctrl2) {
  if (copyShort(k, ctrl1, ctrl2)) return;
  size_t segments = k.size() - 1;
  ctrl1[segments] = ctrl2[segments] = k[segments];
  if (segments == 1) {
    ctrl1[0] = (k[0] * 2 + k[1]) / 3;
    ctrl2[0] = (k[0] + k[1] * 2) / 3;
    return;
  }
  // First control points: natural ends give 2 P1[0] + P1[1] = K0 + 2 K1 and
  // 2 P1[n-2] + 7 P1[n-1] = 8 K[n-1] + K[n]; inner rows P1[i-1] + 4 P1[i] + P1[i+1] = 4 K[i] + 2 K[i+1].
  std::vector<float> a(segments, 1), b(segments, 4), c(segments, 1);
  std::vector<Vec4> r(segments);
  a[0] = 0;
  b[0] = 2;
  r[0] = k[0] + k[1] * 2;
  for (size_t i = 1; i + 1 < segments; ++i) r[i] = k[i] * 4 + k[i + 1] * 2;
  a[segments - 1] = 2;
  b[segments - 1] = 7;
  c[segments - 1] = 0;
  r[segments - 1] = k[segments - 1] * 8 + k[segments];
  std::vector<Vec4> p1 = solveTridiagonal(a, b, c, std::move(r));
  for (size_t i = 0; i < segments; ++i) {
    ctrl1[i] = p1[i];
    ctrl2[i] = i + 1 < segments ? k[i + 1] * 2 - p1[i + 1] : (k[segments] + p1[i]) / 2;
  }
}

void computeSmoothControlPointsLooped(std::span<const Vec4> k, std::span<Vec4> ctrl1, std::span<Vec4> ctrl2) {
  if (copyShort(k, ctrl1, ctrl2)) return;
  // Cyclic rows P1[i-1] + 4 P1[i] + P1[i+1] = 4 K[i] + 2 K[i+1]; the corners are taken out as a
  // rank-one update (Sherman–Morrison) so that the rest is tridiagonal.
  size_t n = k.size();
  std::vector<float> a(n, 1), b(n, 4), c(n, 1);
  std::vector<Vec4> r(n);
  for (size_t i = 0; i < n; ++i) r[i] = k[i] * 4 + k[(i + 1) % n] * 2;
  const float corner = 1;  // both corners of the cyclic matrix
  const float gamma = -b[0];
  b[0] -= gamma;
  b[n - 1] -= corner * corner / gamma;
  a[0] = 0;
  c[n - 1] = 0;
  std::vector<Vec4> x = solveTridiagonal(a, b, c, r);
  std::vector<Vec4> u(n);
  u[0] = Vec4{gamma, gamma, gamma, gamma};
  u[n - 1] = Vec4{corner, corner, corner, corner};
  std::vector<Vec4> z = solveTridiagonal(a, b, c, u);
  // One factor per component (the system is the same for each).
  float z0 = z[0].x, zn = z[n - 1].x;
  float denom = 1 + z0 + corner * zn / gamma;
  Vec4 fact = (x[0] + x[n - 1] * (corner / gamma)) / denom;
  for (size_t i = 0; i < n; ++i) {
    float zi = z[i].x;
    x[i] = x[i] - Vec4{fact.x * zi, fact.y * zi, fact.z * zi, fact.w * zi};
  }
  for (size_t i = 0; i < n; ++i) {
    ctrl1[i] = x[i];
    ctrl2[i] = k[(i + 1) % n] * 2 - x[(i + 1) % n];
  }
}

}  // namespace harbor::rig
