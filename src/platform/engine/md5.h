#pragma once
// MD5 digests through OpenSSL, as hexadecimal text. Callable from any thread.

#include <string>
#include <string_view>

namespace harbor::engine {

class Md5 {
 public:
  // 32 upper-case hexadecimal digits, no separators.
  static std::string hexUpper(std::string_view bytes);
  static std::string hexLower(std::string_view bytes);
};

}  // namespace harbor::engine
