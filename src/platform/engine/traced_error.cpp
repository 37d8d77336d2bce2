#include "platform/engine/traced_error.h"

namespace harbor::engine {

std::string describeCurrentException() {
  try {
    throw;
  } catch (const std::exception& e) {
    return std::string(e.what()) + "\n" + traceOf(e);
  } catch (...) {
    return "unknown exception\n";
  }
}

}  // namespace harbor::engine
