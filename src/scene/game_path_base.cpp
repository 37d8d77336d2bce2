/*
 * Converts between path positions, where one segment spans 1, and distances along the path, and
 * finds the position closest to a point. ResamplePath builds two tables of equal size, one evenly
 * spaced in position and one in distance. PathLength rebuilds them when they are missing or the
 * step count changed, so both lookups call it before reading a table. A changed path shape is not
 * detected here: InvalidateDistanceCache has to be called after such an edit.
 */
#include "scene/game_path_base.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace harbor {

using engine::Rotation;
using engine::Vec3;

namespace {

// Fraction of the projection of p onto the piece a→b, clamped to the piece; a piece of zero
// length (coincident samples) gives 0.
float projectionFraction(const Vec3& p, const Vec3& a, const Vec3& b) {
  Vec3 ab = b - a;
  float len2 = ab.sqrMagnitude();
  // Written as a negated test so that a NaN length also ends here.
  if (!(len2 > 0)) return 0;
  return std::clamp(Vec3::dot(p - a, ab) / len2, 0.0f, 1.0f);
}

// Looped wrap of a value into [0, period): the remainder, plus the period when negative. An
// infinity is first replaced by the bound the open form would clamp it to.
float wrap(float value, float period) {
  // With period 4, 5 gives 1, -1 gives 3 and 4 gives 0. Infinity has to go first because fmod
  // would turn it into NaN.
  if (std::isinf(value)) value = value > 0 ? period : 0;
  float r = std::fmod(value, period);
  if (r < 0) r += period;
  return r;
}

}  // namespace

float GamePathBase::NormalizePos(float pos) const {
  float maxPos = MaxPos();
  // Returning here also keeps a zero period away from fmod in wrap.
  if (maxPos == 0) return 0;
  // Has to come before the clamp, which would let a NaN through.
  if (std::isnan(pos)) pos = MinPos();
  if (Looped()) return wrap(pos, maxPos);
  return std::clamp(pos, 0.0f, maxPos);
}

float GamePathBase::NormalizeUnit(float pos, PositionUnits units) {
  return units == PositionUnits::Distance ? NormalizePathDistance(pos) : NormalizePos(pos);
}

Vec3 GamePathBase::EvaluatePositionAtUnit(float pos, PositionUnits units) {
  if (units == PositionUnits::Distance) pos = GetPathPositionFromDistance(pos);
  return EvaluatePosition(pos);
}

Vec3 GamePathBase::EvaluateTangentAtUnit(float pos, PositionUnits units) {
  if (units == PositionUnits::Distance) pos = GetPathPositionFromDistance(pos);
  return EvaluateTangent(pos);
}

Rotation GamePathBase::EvaluateOrientationAtUnit(float pos, PositionUnits units) {
  if (units == PositionUnits::Distance) pos = GetPathPositionFromDistance(pos);
  return EvaluateOrientation(pos);
}

float GamePathBase::FindClosestPoint(const Vec3& p, int startSegment, int searchRadius, int stepsPerSegment) {
  double start = MinPos();
  double end = MaxPos();
  // A negative radius searches the whole path. Otherwise, on an open path from 0 to 10,
  // startSegment 3 with radius 1 gives the window 2 to 5. On a looped path the window may reach
  // past either end, and so may the result.
  if (searchRadius >= 0) {
    double r = std::floor(std::min(static_cast<double>(searchRadius), (end - start) / 2));
    double lo = startSegment - r, hi = startSegment + r + 1;
    if (!Looped()) {
      lo = std::max(lo, start);
      hi = std::min(hi, end);
    }
    start = lo;
    end = hi;
  }
  int steps = std::clamp(stepsPerSegment, 1, 100);
  double best = startSegment;
  float bestDistance = std::numeric_limits<float>::max();
  // Each further pass searches one step either side of the best position with a finer step: 10
  // steps give 0.1, 0.01 and 0.001. With 1 step the division never refines anything, so one pass
  // is enough.
  int passes = steps == 1 ? 1 : 3;
  double step = 1;
  for (int pass = 0; pass < passes; ++pass) {
    step /= steps;
    // Samples are start + k × step (never a running sum, which stalls once the step drops below
    // the float spacing of the position); their count is fixed before the walk, and a sample
    // within one float ulp of the window end still counts as inside it.
    double limit = std::nextafter(static_cast<float>(end), std::numeric_limits<float>::infinity());
    long samples = end >= start ? static_cast<long>(std::floor((limit - start) / step)) : 0;
    Vec3 prev = EvaluatePosition(static_cast<float>(start));
    for (long k = 1; k <= samples; ++k) {
      double pos = start + k * step;
      Vec3 next = EvaluatePosition(static_cast<float>(pos));
      float t = projectionFraction(p, prev, next);
      // Measured to the straight piece between two samples, not to the samples, so t places the
      // best position inside the step. bestDistance carries over between passes, so a later pass
      // replaces the result only with a closer one.
      float d = (p - Vec3::lerp(prev, next, t)).sqrMagnitude();
      if (d < bestDistance) {
        bestDistance = d;
        best = pos - step * (1 - t);
      }
      prev = next;
    }
    start = best - step;
    end = best + step;
  }
  return static_cast<float>(best);
}

void GamePathBase::InvalidateDistanceCache() {
  m_DistanceToPos.reset();
  m_PosToDistance.reset();
  m_CachedSampleSteps = 0;
  m_PathLength = 0;
}

bool GamePathBase::DistanceCacheIsValid() const {
  // Such a path counts as valid without any tables, which is why the lookups test the length
  // before they dereference one.
  if (MaxPos() == MinPos()) return true;
  return m_DistanceToPos && m_PosToDistance && m_CachedSampleSteps == DistanceCacheSampleStepsPerSegment() &&
         m_CachedSampleSteps > 0;
}

float GamePathBase::PathLength() {
  int steps = DistanceCacheSampleStepsPerSegment();
  if (steps < 1) return 0;
  if (!DistanceCacheIsValid()) ResamplePath(steps);
  return m_PathLength;
}

float GamePathBase::NormalizePathDistance(float distance) { return normalizeDistance(distance, PathLength()); }

float GamePathBase::normalizeDistance(float distance, float length) const {
  if (length < 0.00001f) return 0;
  if (std::isnan(distance)) distance = 0;
  if (Looped()) distance = wrap(distance, length);
  return std::clamp(distance, 0.0f, length);
}

float GamePathBase::GetPathPositionFromDistance(float distance) {
  if (DistanceCacheSampleStepsPerSegment() < 1) return MinPos();
  float length = PathLength();
  if (length < 0.0001f) return MinPos();
  distance = normalizeDistance(distance, length);
  const std::vector<float>& table = *m_DistanceToPos;
  // With a step size of 2.5, distance 6 gives s = 2.4, so the result lies 40% of the way from
  // entry 2 to entry 3. The last entry has no successor to blend with, so reaching it returns
  // MaxPos.
  float s = distance / m_cachedDistanceStepSize;
  float i = std::floor(s);
  if (i < static_cast<float>(table.size()) - 1) {
    auto at = static_cast<size_t>(i);
    return MinPos() + table[at] + (table[at + 1] - table[at]) * (s - i);
  }
  return MaxPos();
}

float GamePathBase::GetPathDistanceFromPosition(float pos) {
  if (DistanceCacheSampleStepsPerSegment() < 1 || PathLength() < 0.0001f) return 0;
  pos = NormalizePos(pos);
  const std::vector<float>& table = *m_PosToDistance;
  float s = pos / m_cachedPosStepSize;
  float i = std::floor(s);
  if (i < static_cast<float>(table.size()) - 1) {
    auto at = static_cast<size_t>(i);
    return table[at] + (table[at + 1] - table[at]) * (s - i);
  }
  return m_PathLength;
}

void GamePathBase::ResamplePath(int stepsPerSegment) {
  InvalidateDistanceCache();
  float minPos = MinPos(), maxPos = MaxPos();
  float step = 1.0f / static_cast<float>(std::max(1, stepsPerSegment));
  // Rounded, not truncated, because the division may land just below a whole number and would then
  // lose the last sample.
  auto n = static_cast<size_t>(std::max(0.0f, std::round((maxPos - minPos) / step)));

  std::vector<float> posToDistance(n + 1, 0.0f);
  m_CachedSampleSteps = stepsPerSegment;
  m_cachedPosStepSize = step;
  Vec3 prev = EvaluatePosition(0);
  float length = 0;
  for (size_t i = 1; i <= n; ++i) {
    Vec3 next = EvaluatePosition(minPos + static_cast<float>(i) * step);
    // The length is a sum of straight chords, so more steps per segment follow a curve more
    // closely.
    length += Vec3::distance(prev, next);
    posToDistance[i] = length;
    prev = next;
  }
  m_PathLength = length;

  std::vector<float> distanceToPos(n + 1, 0.0f);
  if (n >= 1) {
    m_cachedDistanceStepSize = length / static_cast<float>(n);
    // j is not reset for each target: distances and targets both rise, so one sweep serves them
    // all. For distances {0, 1, 4} and position step 0.5, target 2 stops at j = 2 with fraction
    // 1/3, giving position 0.667. The bound j < n keeps the index inside the table if rounding
    // lifts the last target above the length.
    size_t j = 1;
    for (size_t i = 1; i <= n; ++i) {
      float target = m_cachedDistanceStepSize * static_cast<float>(i);
      while (j < n && posToDistance[j] < target) ++j;
      float piece = posToDistance[j] - posToDistance[j - 1];
      // Coincident samples make a piece of length 0, which must not be divided by.
      float fraction = piece > 0 ? (target - posToDistance[j - 1]) / piece : 0.0f;
      distanceToPos[i] = m_cachedPosStepSize * (fraction + static_cast<float>(j) - 1);
    }
  }
  m_PosToDistance = std::move(posToDistance);
  m_DistanceToPos = std::move(distanceToPos);
}

}  // namespace harbor
