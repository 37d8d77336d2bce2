/*
 * Percent-encodes a name byte by byte, so a multi-byte UTF-8 character becomes several escapes.
 */
#include "startup/url_path.h"

namespace harbor {

std::string EncodeUrlPath(std::string_view name) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(name.size());
  // Unsigned keeps c >> 4 within 0 to 15; byte 0xC3 gives %C3.
  for (unsigned char c : name) {
    bool keep = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
                c == '.' || c == '_' || c == '~' || c == '/';
    if (keep) {
      out += static_cast<char>(c);
    } else {
      out += '%';
      out += kHex[c >> 4];
      out += kHex[c & 0xF];
    }
  }
  return out;
}

}  // namespace harbor
