#pragma once
// An exception that carries the stack trace of where it was raised (a script traceback, for
// instance). Whoever logs a failed step writes message, "\n", trace.

#include <exception>
#include <stdexcept>
#include <string>

namespace harbor::engine {

class TracedError : public std::runtime_error {
 public:
  TracedError(const std::string& message, std::string trace)
      : std::runtime_error(message), m_trace(std::move(trace)) {}
  const std::string& trace() const { return m_trace; }

 private:
  std::string m_trace;
};

// The trace of a caught exception, or "" when it carries none.
inline std::string traceOf(const std::exception& e) {
  if (auto* traced = dynamic_cast<const TracedError*>(&e)) return traced->trace();
  return {};
}

// message "\n" trace, for the exception being handled (call inside a catch block).
std::string describeCurrentException();

}  // namespace harbor::engine
