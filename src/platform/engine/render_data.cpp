#include "platform/engine/render_data.h"

#include <algorithm>
#include <cmath>

namespace harbor::engine {

float Box::sqrDistance(const Vec3& p) const {
  auto axis = [](float v, float c, float half) {
    const float d = std::max(std::abs(v - c) - std::abs(half), 0.0f);
    return d * d;
  };
  return axis(p.x, center.x, size.x / 2) + axis(p.y, center.y, size.y / 2) + axis(p.z, center.z, size.z / 2);
}

GlobalLighting& GlobalLighting::current() {
  static GlobalLighting lighting;
  return lighting;
}

}  // namespace harbor::engine
