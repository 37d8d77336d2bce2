/*
 * Hashes the bytes in one EVP_Digest call and spells each digest byte as two characters from the
 * digit table the caller passes, which alone decides the case.
 */
#include "platform/engine/md5.h"

#include <openssl/evp.h>

namespace harbor::engine {

namespace {

std::string hex(std::string_view bytes, const char* digits) {
  unsigned char md[EVP_MAX_MD_SIZE];
  unsigned int len = 0;
  EVP_Digest(bytes.data(), bytes.size(), md, &len, EVP_md5(), nullptr);
  std::string out(len * 2, '0');
  for (unsigned int i = 0; i < len; ++i) {
    // High half first: byte 0xA5 becomes "a5" with the lower-case table.
    out[2 * i] = digits[md[i] >> 4];
    out[2 * i + 1] = digits[md[i] & 0x0F];
  }
  return out;
}

}  // namespace

std::string Md5::hexUpper(std::string_view bytes) { return hex(bytes, "0123456789ABCDEF"); }
std::string Md5::hexLower(std::string_view bytes) { return hex(bytes, "0123456789abcdef"); }

}  // namespace harbor::engine
