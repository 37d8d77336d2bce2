/*
 * Converts between byte strings and hex text, and what storeToHex prints can be read back by
 * storeHex.
 */
#pragma once
// Hex literals for golden bytes in the store's tests.

#include <cctype>
#include <string>
#include <string_view>

namespace harbor::testing {

// "02 01 00" or "020100" -> bytes; spaces ignored.
inline std::string storeHex(std::string_view hex) {
  std::string out;
  int hi = -1;
  for (char c : hex) {
    if (std::isspace(static_cast<unsigned char>(c))) continue;
    int v = std::isdigit(static_cast<unsigned char>(c)) ? c - '0' : (std::tolower(static_cast<unsigned char>(c)) - 'a' + 10);
    // A negative hi means no digit is waiting, so "0A" stores 0, then pushes 0 * 16 + 10.
    if (hi < 0) {
      hi = v;
    } else {
      out.push_back(static_cast<char>(hi * 16 + v));
      hi = -1;
    }
  }
  return out;
}

inline std::string storeToHex(std::string_view bytes) {
  static const char* digits = "0123456789ABCDEF";
  std::string out;
  // Unsigned, so bytes from 0x80 up give table indexes 0 to 15: 0xAF prints as "AF".
  for (unsigned char c : bytes) {
    if (!out.empty()) out += ' ';
    out += digits[c >> 4];
    out += digits[c & 15];
  }
  return out;
}

}  // namespace harbor::testing
