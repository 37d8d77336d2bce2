/*
 * Expands numbered placeholders in one left-to-right pass shared by both FormatText overloads,
 * which differ only in how the arguments are held.
 */
#include "startup/text_format.h"

namespace harbor {
namespace {

template <typename Args>
std::string formatWith(std::string_view pattern, const Args& args) {
  std::string out;
  out.reserve(pattern.size());
  const size_t n = pattern.size();
  size_t i = 0;
  while (i < n) {
    const char c = pattern[i];
    if ((c == '{' || c == '}') && i + 1 < n && pattern[i + 1] == c) {  // "{{" or "}}"
      out += c;
      i += 2;
      continue;
    }
    if (c == '{') {
      // "{digits}" with the index in range; anything else is copied as it stands.
      size_t j = i + 1;
      size_t index = 0;
      bool inRange = true;
      // An index that leaves the range is pinned at args.size(): with three arguments "{12}" goes
      // 1, then 12, and is held at 3, so long digit runs cannot overflow.
      while (j < n && pattern[j] >= '0' && pattern[j] <= '9') {
        index = index * 10 + static_cast<size_t>(pattern[j] - '0');
        if (index >= args.size()) inRange = false;  // also stops the sum from growing without bound
        if (!inRange) index = args.size();
        ++j;
      }
      if (j > i + 1 && j < n && pattern[j] == '}' && inRange && index < args.size()) {
        out += *(args.begin() + static_cast<std::ptrdiff_t>(index));
        i = j + 1;
        continue;
      }
    }
    // Only this one character is copied, so scanning goes on inside a malformed placeholder:
    // "{x{0}" still expands its "{0}".
    out += c;
    ++i;
  }
  return out;
}

}  // namespace

std::string FormatText(std::string_view pattern, const std::vector<std::string>& args) {
  return formatWith(pattern, args);
}

std::string FormatText(std::string_view pattern, std::initializer_list<std::string_view> args) {
  return formatWith(pattern, args);
}

}  // namespace harbor
