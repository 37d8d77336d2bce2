#include "platform/engine/key_curve.h"

#include <algorithm>
#include <cmath>

namespace harbor::engine {

KeyCurve::KeyCurve(std::vector<CurveKey> keys) : m_keys(std::move(keys)) {
  std::sort(m_keys.begin(), m_keys.end(), [](const CurveKey& a, const CurveKey& b) { return a.time < b.time; });
}

float KeyCurve::evaluate(float time) const {
  if (m_keys.empty()) return 0;
  if (std::isnan(time) || time <= m_keys.front().time) return m_keys.front().value;
  if (time >= m_keys.back().time) return m_keys.back().value;
  size_t i = 1;
  while (m_keys[i].time < time) ++i;
  const CurveKey& a = m_keys[i - 1];
  const CurveKey& b = m_keys[i];
  float dt = b.time - a.time;
  if (!(dt > 0)) return b.value;
  float t = (time - a.time) / dt, t2 = t * t, t3 = t2 * t;
  float h00 = 2 * t3 - 3 * t2 + 1, h10 = t3 - 2 * t2 + t, h01 = -2 * t3 + 3 * t2, h11 = t3 - t2;
  return h00 * a.value + h10 * dt * a.outTangent + h01 * b.value + h11 * dt * b.inTangent;
}

}  // namespace harbor::engine
