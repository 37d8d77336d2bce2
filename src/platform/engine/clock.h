#pragma once
// The world's source of real time, injected so tests run on virtual time.

#include <chrono>

namespace harbor::engine {

class Clock {
 public:
  virtual ~Clock() = default;
  // Monotonic seconds from an arbitrary origin.
  virtual double now() const = 0;
};

class RealClock final : public Clock {
 public:
  double now() const override {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
  }
};

// Moves only when told to. Main thread only.
class VirtualClock final : public Clock {
 public:
  double now() const override { return m_now; }
  void advance(double seconds) { m_now += seconds; }

 private:
  double m_now = 0.0;
};

}  // namespace harbor::engine
