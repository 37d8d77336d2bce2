// Path evaluation on a 100-waypoint path, by path units and by distance, against a bare loop
// evaluating the same cubic Bézier segments from precomputed control points (no component, no
// transform). Each iteration evaluates 1000 positions spread over the path.

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "platform/engine/vec.h"
#include "platform/rig/smooth_spline.h"
#include "scene/game_move_path.h"
#include "support/virtual_world.h"

namespace {

using harbor::engine::Vec3;
using harbor::engine::Vec4;

constexpr int kWaypoints = 100;
constexpr int kSamples = 1000;

// The points wind around a circle of radius 10 at 0.3 radians a step while z drifts by one per
// point. Height runs 0 to 6 and drops back, so neighbouring segments bend differently.
std::vector<Vec4> knots() {
  std::vector<Vec4> out;
  for (int i = 0; i < kWaypoints; ++i) {
    float a = static_cast<float>(i) * 0.3f;
    out.push_back({10 * std::cos(a), static_cast<float>(i % 7), 10 * std::sin(a) + static_cast<float>(i), 0});
  }
  return out;
}

void BM_Baseline_BareBezier(benchmark::State& state) {
  auto k = knots();
  // Both outputs are sized like k beforehand. Segment a runs from k[a] to k[a + 1] with c1[a] and
  // c2[a] as its inner control points.
  std::vector<Vec4> c1(k.size()), c2(k.size());
  harbor::rig::computeSmoothControlPoints(k, c1, c2);
  const float maxPos = kWaypoints - 1;
  for (auto _ : state) {
    Vec3 sum;
    for (int s = 0; s < kSamples; ++s) {
      // s stays below kSamples, so pos stays below 99: the last sample is 98.901, which selects
      // segment 98 and reads k[99], the final knot. Reaching 99 itself would read past the end.
      float pos = maxPos * static_cast<float>(s) / kSamples;
      auto a = static_cast<size_t>(pos);
      float t = pos - static_cast<float>(a), u = 1 - t;
      // The cubic Bernstein weights sum to 1; at t = 0 the result is k[a] itself, so consecutive
      // segments join at the knots.
      Vec4 p = k[a] * (u * u * u) + c1[a] * (3 * u * u * t) + c2[a] * (3 * u * t * t) + k[a + 1] * (t * t * t);
      sum += p.xyz();
    }
    benchmark::DoNotOptimize(sum);
  }
}

class PathFixture {
 public:
  PathFixture() : path(world.createObject("path")->addComponent<harbor::GameMovePath>()) {
    for (const Vec4& v : knots()) path.m_Waypoints.push_back(harbor::GameMovePath::GameWaypoint::FromVector4(v));
    path.PathLength();  // builds the control points and the distance cache
  }
  // Declared before path because the path component is created from this world, and members are
  // initialised in declaration order.
  harbor::testing::VirtualWorld world;
  harbor::GameMovePath& path;
};

void BM_EvaluatePosition(benchmark::State& state) {
  PathFixture f;
  const float maxPos = f.path.MaxPos();
  for (auto _ : state) {
    Vec3 sum;
    for (int s = 0; s < kSamples; ++s) sum += f.path.EvaluatePosition(maxPos * static_cast<float>(s) / kSamples);
    benchmark::DoNotOptimize(sum);
  }
}

void BM_GetPathPositionFromDistance(benchmark::State& state) {
  PathFixture f;
  // Read once outside the loop, so each sample times just the distance lookup.
  const float length = f.path.PathLength();
  for (auto _ : state) {
    float sum = 0;
    for (int s = 0; s < kSamples; ++s) sum += f.path.GetPathPositionFromDistance(length * static_cast<float>(s) / kSamples);
    benchmark::DoNotOptimize(sum);
  }
}

BENCHMARK(BM_Baseline_BareBezier);
BENCHMARK(BM_EvaluatePosition);
BENCHMARK(BM_GetPathPositionFromDistance);

}  // namespace

BENCHMARK_MAIN();
