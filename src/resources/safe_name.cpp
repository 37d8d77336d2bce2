#include "resources/safe_name.h"

#include <string>

#include "core/debuger.h"

namespace harbor {

bool SafeName::IsValid(std::string_view name) {
  if (name.empty()) return false;
  size_t start = 0;
  while (start <= name.size()) {
    size_t end = name.find('/', start);
    if (end == std::string_view::npos) end = name.size();
    std::string_view seg = name.substr(start, end - start);
    if (seg.empty() || seg == "." || seg == "..") return false;
    for (char c : seg) {
      auto u = static_cast<unsigned char>(c);
      if (u < 0x20 || u == 0x7F || c == '\\') return false;
    }
    start = end + 1;
  }
  return true;
}

bool SafeName::Check(std::string_view name, std::string_view what) {
  if (IsValid(name)) return true;
  std::string shown;
  for (char c : name) {
    auto u = static_cast<unsigned char>(c);
    if (u < 0x20 || u == 0x7F) {
      static const char* hex = "0123456789ABCDEF";
      shown += "\\x";
      shown += hex[u >> 4];
      shown += hex[u & 0xF];
    } else {
      shown += c;
    }
  }
  Debuger::Err("Failed to use " + std::string(what) + " '" + shown + "': unsafe name.");
  return false;
}

}  // namespace harbor
