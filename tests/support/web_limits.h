#pragma once
// Web request time limits for tests. Test worlds step virtual time much faster than loopback
// I/O moves on a loaded machine, so they make the limits patient for their lifetime; tests of
// the limits set their own with a ScopedWebLimits inside the test.

#include "platform/engine/web_request.h"

namespace harbor::testing {

// Sets the web requests' default limits for one scope and restores the previous ones after.
class ScopedWebLimits {
 public:
  explicit ScopedWebLimits(const engine::WebRequest::Limits& limits) : m_saved(engine::WebRequest::defaults()) {
    engine::WebRequest::defaults() = limits;
  }
  ~ScopedWebLimits() { engine::WebRequest::defaults() = m_saved; }
  ScopedWebLimits(const ScopedWebLimits&) = delete;
  ScopedWebLimits& operator=(const ScopedWebLimits&) = delete;

  // Time limits that virtual time cannot reach while loopback I/O runs on real time.
  static engine::WebRequest::Limits patient() {
    engine::WebRequest::Limits l;
    l.connectTimeoutSeconds = 1e9;
    l.lowSpeedSeconds = 1e9;
    return l;
  }

 private:
  engine::WebRequest::Limits m_saved;
};

}  // namespace harbor::testing
