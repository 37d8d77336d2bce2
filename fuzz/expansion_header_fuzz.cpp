// Parses arbitrary bytes as an expansion-file header, with and without a valid self-check.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "resources/obb_manager.h"
#include "resources/table_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using harbor::ObbManager;
  std::string header(reinterpret_cast<const char*>(data), size);
  for (int pass = 0; pass < 2; ++pass) {
    try {
      auto table = ObbManager::ParseHeader(header);
      for (const auto& [key, obb] : table) {
        if (obb.offset < 0) __builtin_trap();
      }
    } catch (const harbor::TableError&) {
    }
    // Second pass: the same bytes with a correct length and MD5, so the table reader is reached.
    if (header.size() < ObbManager::kFixedHeader) break;
    uint32_t n = static_cast<uint32_t>(header.size());
    header[0] = static_cast<char>(n >> 24);
    header[1] = static_cast<char>(n >> 16);
    header[2] = static_cast<char>(n >> 8);
    header[3] = static_cast<char>(n);
    header[4] = 0;
    header[5] = 32;
    std::string md5 = ObbManager::HeaderMd5(header);
    std::memcpy(header.data() + 6, md5.data(), 32);
  }
  return 0;
}
