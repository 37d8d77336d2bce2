#pragma once
// Forwards text to a sink the scripts install. Safe from any thread; the sink runs on the
// caller's thread.

#include <functional>
#include <string>

namespace harbor {

class DelegateLogger {
 public:
  static void SetLogger(std::function<void(const std::string&)> logger);
  // Passes text to the sink, or does nothing when none is set.
  static void Log(const std::string& text);
};

}  // namespace harbor
