#pragma once
// Seeded pseudo-random numbers (xorshift128): the same seed gives the same draws on every
// machine. One shared generator for the scene (`Random::shared()`) plus independent ones.
// Main thread only for the shared one.

#include <cstdint>

namespace harbor::engine {

class Random {
 public:
  explicit Random(uint32_t seed = 0x2545F491u) { initState(seed); }

  static Random& shared();

  void initState(uint32_t seed);
  // A float in [0, 1], both ends included.
  float value();
  // An int in [min, max), upper bound excluded; min when max <= min.
  int range(int min, int max);
  // A float in [min, max], both ends included (either order).
  float range(float min, float max);

 private:
  uint32_t next();
  uint32_t m_s[4];
};

}  // namespace harbor::engine
