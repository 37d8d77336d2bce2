#pragma once
// Runs a text chunk in a domain for a test: "" on success, else the error it logged (the message
// and the traceback), "?" when it failed without a line.

#include <string>

#include "platform/engine/console_log.h"
#include "platform/script/domain.h"

namespace harbor::testing {

inline std::string runScript(script::Domain& domain, const std::string& code) {
  engine::LogCapture log;
  if (domain.run(code)) return "";
  auto entries = log.entries();
  return entries.empty() ? "?" : entries.back().text;
}

}  // namespace harbor::testing
