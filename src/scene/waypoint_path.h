#pragma once
// The evaluation shared by the two waypoint paths: waypoints as knots of a smooth cubic Bézier
// spline in the path object's local space, control points built lazily. W is the path's own
// waypoint record (position, roll, AsVector4, FromVector4). Main thread only.

#include <cmath>
#include <optional>
#include <vector>

#include "platform/engine/json_tree.h"
#include "platform/engine/transform.h"
#include "platform/rig/smooth_spline.h"
#include "scene/game_path_base.h"

namespace harbor {

template <class W>
class WaypointPath : public GamePathBase {
 public:
  bool m_Looped = false;
  std::vector<W> m_Waypoints;

  float MinPos() const override { return 0; }
  float MaxPos() const override {
    int count = static_cast<int>(m_Waypoints.size());
    if (count < 2) return 0;
    return static_cast<float>(m_Looped ? count : count - 1);
  }
  bool Looped() const override { return m_Looped; }
  int DistanceCacheSampleStepsPerSegment() const override { return m_Resolution; }

  // Also drops the control points, so the next evaluation rebuilds them.
  void InvalidateDistanceCache() override {
    GamePathBase::InvalidateDistanceCache();
    m_ControlPoints1.reset();
    m_ControlPoints2.reset();
  }

  engine::Vec3 EvaluatePosition(float pos) override {
    engine::Vec3 local;
    if (!m_Waypoints.empty()) {
      UpdateControlPoints();
      auto [p, a, b] = GetBoundingIndices(pos);
      if (a == b) {
        local = m_Waypoints[a].position;
      } else {
        float t = p - static_cast<float>(a);
        local = bezier(m_Waypoints[a].position, (*m_ControlPoints1)[a].position, (*m_ControlPoints2)[a].position,
                       m_Waypoints[b].position, t);
      }
    }
    return transform().transformPoint(local);
  }

  // Not normalised.
  engine::Vec3 EvaluateTangent(float pos) override {
    if (m_Waypoints.size() < 2) return transform().forward();
    UpdateControlPoints();
    auto [p, a, b] = GetBoundingIndices(pos);
    if (!m_Looped && a == m_Waypoints.size() - 1) --a;
    float t = p - static_cast<float>(a);
    engine::Vec3 d = bezierTangent(m_Waypoints[a].position, (*m_ControlPoints1)[a].position,
                                   (*m_ControlPoints2)[a].position, m_Waypoints[b].position, t);
    return transform().transformDirection(d);
  }

  engine::Rotation EvaluateOrientation(float pos) override {
    engine::Rotation world = transform().rotation();
    if (m_Waypoints.empty()) return world;
    UpdateControlPoints();
    auto [p, a, b] = GetBoundingIndices(pos);
    float roll;
    if (a == b) {
      roll = m_Waypoints[a].roll;
    } else {
      float t = p - static_cast<float>(a);
      roll = bezier(m_Waypoints[a].roll, (*m_ControlPoints1)[a].roll, (*m_ControlPoints2)[a].roll,
                    m_Waypoints[b].roll, t);
    }
    engine::Vec3 forward = EvaluateTangent(p);
    if (forward.sqrMagnitude() < 1e-8f) return world;
    // Roll is in degrees, about the local forward axis after the look rotation.
    return engine::Rotation::lookRotation(forward, transform().up()) *
           engine::Rotation::angleAxis(roll, engine::Vec3::forward());
  }

  // Rebuilds the control points when the waypoint count or Looped changed. Kept as the scripts
  // rely on it: other edits of the waypoints keep the old control points until
  // InvalidateDistanceCache.
  void UpdateControlPoints() {
    size_t count = m_Waypoints.size();
    if (count < 2) return;
    if (m_IsLoopedCache == Looped() && m_ControlPoints1 && m_ControlPoints2 && m_ControlPoints1->size() == count &&
        m_ControlPoints2->size() == count)
      return;
    std::vector<engine::Vec4> knots(count), c1(count), c2(count);
    for (size_t i = 0; i < count; ++i) knots[i] = m_Waypoints[i].AsVector4();
    if (Looped())
      rig::computeSmoothControlPointsLooped(knots, c1, c2);
    else
      rig::computeSmoothControlPoints(knots, c1, c2);
    m_ControlPoints1.emplace(count);
    m_ControlPoints2.emplace(count);
    for (size_t i = 0; i < count; ++i) {
      (*m_ControlPoints1)[i] = W::FromVector4(c1[i]);
      (*m_ControlPoints2)[i] = W::FromVector4(c2[i]);
    }
    m_IsLoopedCache = Looped();
  }

  struct BoundingIndices {
    float pos;
    size_t a;
    size_t b;
  };
  // The normalised position and the waypoints A and B of the segment it lies on.
  BoundingIndices GetBoundingIndices(float pos) const {
    pos = NormalizePos(pos);
    size_t count = m_Waypoints.size();
    if (count < 2) return {pos, 0, 0};
    float fa = std::floor(pos);
    size_t a = static_cast<size_t>(fa);
    if (a >= count) {
      pos -= MaxPos();
      a = 0;
    }
    size_t b = a + 1;
    if (b == count) {
      if (m_Looped) {
        b = 0;
      } else {
        --a;
        --b;
      }
    }
    return {pos, a, b};
  }

 protected:
  // Editor-set fields of a template: "m_Resolution", "m_Looped" and "m_Waypoints" (records of
  // "position" [x, y, z], "roll" and the record's own extras, read by W::fromFields).
  void readFields(const engine::JsonNode& fields) {
    if (const auto* r = fields.find("m_Resolution")) m_Resolution = r->asInt();
    m_Looped = fields.get("m_Looped").asBool();
    if (const auto* list = fields.find("m_Waypoints"); list && list->isArray())
      for (const auto& item : list->children()) m_Waypoints.push_back(W::fromFields(item));
  }

 private:
  friend struct WaypointPathTestAccess;

  template <class T>
  static T bezier(const T& p0, const T& p1, const T& p2, const T& p3, float t) {
    float u = 1 - t;
    return p0 * (u * u * u) + p1 * (3 * u * u * t) + p2 * (3 * u * t * t) + p3 * (t * t * t);
  }
  static engine::Vec3 bezierTangent(const engine::Vec3& p0, const engine::Vec3& p1, const engine::Vec3& p2,
                                    const engine::Vec3& p3, float t) {
    float u = 1 - t;
    return (p1 - p0) * (3 * u * u) + (p2 - p1) * (6 * u * t) + (p3 - p2) * (3 * t * t);
  }

  std::optional<std::vector<W>> m_ControlPoints1;
  std::optional<std::vector<W>> m_ControlPoints2;
  bool m_IsLoopedCache = false;
};

// A 3-vector field of a template: [x, y, z] (missing entries are 0).
engine::Vec3 vec3Field(const engine::JsonNode& node);

}  // namespace harbor
