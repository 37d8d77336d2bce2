#pragma once
// The one check for names that come from outside (tables, indexes, file lists, downloads)
// before they become part of a store path. Pure; callable from any thread.

#include <string_view>

namespace harbor {

class SafeName {
 public:
  // A relative name of '/'-separated segments: not empty, no leading '/', no empty,
  // "." or ".." segment, no backslash, NUL or other control character.
  static bool IsValid(std::string_view name);
  // IsValid, logging "Failed to use <what> '<name>': unsafe name." through Debuger::Err when not.
  static bool Check(std::string_view name, std::string_view what);
};

}  // namespace harbor
