#pragma once
// ASCII case folding for names that tables and preferences compare (language codes). Bytes
// outside A-Z, UTF-8 included, are left as they are. Any thread; pure function.

#include <string>
#include <string_view>

namespace harbor {

inline std::string AsciiLower(std::string_view text) {
  std::string out(text);
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return out;
}

}  // namespace harbor
