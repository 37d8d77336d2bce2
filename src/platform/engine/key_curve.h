#pragma once
// A curve of keys (time, value, in and out tangents), cubic Hermite between keys and held flat
// beyond the first and last key. Value type, any thread.

#include <vector>

namespace harbor::engine {

struct CurveKey {
  float time = 0;
  float value = 0;
  float inTangent = 0;
  float outTangent = 0;
};

class KeyCurve {
 public:
  KeyCurve() = default;
  // Keys in any order; sorted by time here.
  explicit KeyCurve(std::vector<CurveKey> keys);
  float evaluate(float time) const;
  const std::vector<CurveKey>& keys() const { return m_keys; }

 private:
  std::vector<CurveKey> m_keys;
};

}  // namespace harbor::engine
