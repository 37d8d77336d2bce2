#include "platform/engine/random.h"

namespace harbor::engine {

Random& Random::shared() {
  static Random instance;
  return instance;
}

void Random::initState(uint32_t seed) {
  // Spread the seed over the state; the state is never all zero.
  m_s[0] = seed;
  for (int i = 1; i < 4; ++i) m_s[i] = 1812433253u * (m_s[i - 1] ^ (m_s[i - 1] >> 30)) + static_cast<uint32_t>(i);
  if ((m_s[0] | m_s[1] | m_s[2] | m_s[3]) == 0) m_s[0] = 1;
}

uint32_t Random::next() {
  uint32_t t = m_s[0] ^ (m_s[0] << 11);
  m_s[0] = m_s[1];
  m_s[1] = m_s[2];
  m_s[2] = m_s[3];
  m_s[3] = m_s[3] ^ (m_s[3] >> 19) ^ t ^ (t >> 8);
  return m_s[3];
}

float Random::value() {
  // 2^23 + 1 evenly spaced values so that 1 itself can come.
  return static_cast<float>(next() % 8388609u) / 8388608.0f;
}

int Random::range(int min, int max) {
  if (max <= min) return min;
  uint64_t span = static_cast<uint64_t>(static_cast<int64_t>(max) - min);
  return static_cast<int>(static_cast<int64_t>(min) + static_cast<int64_t>(next() % span));
}

float Random::range(float min, float max) {
  return min + (max - min) * value();
}

}  // namespace harbor::engine
