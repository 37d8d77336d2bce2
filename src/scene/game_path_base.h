#pragma once
// Waypoint paths: the base of the scene components that evaluate positions, tangents and
// orientations along a path, by path units (waypoint index plus fraction) or by travelled
// distance, with a lazily built distance cache. Main thread only.
//
// The names (`m_Resolution`, `MinPos`, `FindClosestPoint`, ...) are the scripts' API and are kept
// as they stand. Non-finite input is made harmless before it reaches an index: a NaN position
// counts as `MinPos` and a NaN distance as 0; infinities clamp like any other value (to
// `MaxPos` or the length), and on looped paths are replaced by that bound before the remainder.

#include <optional>
#include <vector>

#include "platform/engine/color.h"
#include "platform/engine/component.h"
#include "platform/engine/rotation.h"
#include "platform/engine/vec.h"

namespace harbor {

class GamePathBase : public engine::Component {
 public:
  enum class PositionUnits { PathUnits = 0, Distance = 1 };

  // Editor drawing only.
  struct Appearance {
    engine::Color pathColor = engine::Color::green();
    engine::Color inactivePathColor = {0.5f, 0.5f, 0.5f, 1};
    float width = 0.2f;
  };

  // Distance-cache samples per segment.
  int m_Resolution = 20;
  Appearance m_Appearance;

  // Virtual operations, in slot order.
  virtual float MinPos() const = 0;
  virtual float MaxPos() const = 0;
  virtual bool Looped() const = 0;
  virtual float NormalizePos(float pos) const;
  virtual engine::Vec3 EvaluatePosition(float pos) = 0;
  virtual engine::Vec3 EvaluateTangent(float pos) = 0;
  virtual engine::Rotation EvaluateOrientation(float pos) = 0;
  // Path position nearest to a world point. A negative searchRadius searches the whole path.
  virtual float FindClosestPoint(const engine::Vec3& p, int startSegment, int searchRadius, int stepsPerSegment);
  virtual float NormalizeUnit(float pos, PositionUnits units);
  virtual int DistanceCacheSampleStepsPerSegment() const = 0;
  virtual void InvalidateDistanceCache();

  float MinUnit(PositionUnits units) { return units == PositionUnits::Distance ? 0.0f : MinPos(); }
  float MaxUnit(PositionUnits units) { return units == PositionUnits::Distance ? PathLength() : MaxPos(); }
  engine::Vec3 EvaluatePositionAtUnit(float pos, PositionUnits units);
  engine::Vec3 EvaluateTangentAtUnit(float pos, PositionUnits units);
  engine::Rotation EvaluateOrientationAtUnit(float pos, PositionUnits units);

  float PathLength();
  bool DistanceCacheIsValid() const;
  float NormalizePathDistance(float distance);
  float GetPathPositionFromDistance(float distance);
  float GetPathDistanceFromPosition(float pos);

 protected:
  // Rebuilds the distance cache with stepsPerSegment samples per segment.
  void ResamplePath(int stepsPerSegment);

 private:
  float normalizeDistance(float distance, float length) const;

  std::optional<std::vector<float>> m_DistanceToPos;
  std::optional<std::vector<float>> m_PosToDistance;
  int m_CachedSampleSteps = 0;
  float m_PathLength = 0;
  float m_cachedPosStepSize = 0;
  float m_cachedDistanceStepSize = 0;
};

}  // namespace harbor
