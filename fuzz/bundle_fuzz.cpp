// Parses arbitrary bytes as a bundle image (with its CRC fixed up, so the layout reader is
// reached) and loads every asset, templates included.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include <zlib.h>

#include "platform/engine/bundle.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using harbor::engine::Bundle;
  std::string bytes(reinterpret_cast<const char*>(data), size);
  if (bytes.size() >= 12) {
    uint32_t total = static_cast<uint32_t>(bytes.size());
    std::memcpy(bytes.data(), "HBDL", 4);
    std::memcpy(bytes.data() + 4, &total, 4);
    uint32_t crc = static_cast<uint32_t>(::crc32(0L, reinterpret_cast<const Bytef*>(bytes.data()), static_cast<uInt>(total - 4)));
    std::memcpy(bytes.data() + total - 4, &crc, 4);
  }
  std::string error;
  auto parsed = Bundle::Parse(bytes, 0, &error);
  if (!parsed) return 0;
  if (auto b = Bundle::LoadFromMemory(bytes)) {
    for (auto& a : b->LoadAllAssets()) (void)a->bytes().size();
    b->Unload(true);
  }
  return 0;
}
