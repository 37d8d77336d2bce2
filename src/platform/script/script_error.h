#pragma once
// The one exception type that leaves the interpreter layer: a script error caught by a protected
// call, carrying the error message and the Lua traceback. Host guards log it like any exception.

#include <stdexcept>
#include <string>

namespace harbor::script {

class ScriptError : public std::runtime_error {
 public:
  explicit ScriptError(const std::string& message) : std::runtime_error(message) {}
};

}  // namespace harbor::script
