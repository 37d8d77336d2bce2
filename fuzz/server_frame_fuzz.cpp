// The server-frame reader over hostile bytes: the input is cut into socket reads of up to
// 8192 bytes (the first byte picks the cut sizes) and fed to one connection's decoder. Every
// delivered frame fits the bytes that arrived, inflation stays under its cap, and the reader
// never crashes or reads past an array.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "net/net_package_handler.h"
#include "net/net_settings.h"
#include "platform/engine/console_log.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  static bool once = [] {
    harbor::NetSettings::inflateCap = 1 << 20;
    harbor::NetSettings::receiveBufferCap = 1 << 20;
    return true;
  }();
  (void)once;
  harbor::engine::LogCapture quiet;
  harbor::NetPackageHandler handler(nullptr, nullptr);
  size_t delivered = 0;
  auto callback = [&](std::int32_t, harbor::NetBytes bytes, std::int32_t length) {
    if (length < 0 || (bytes && bytes->data.size() < static_cast<size_t>(length)) || (!bytes && length != 0)) std::abort();
    if (length > harbor::NetSettings::inflateCap) std::abort();
    delivered += static_cast<size_t>(length);
  };
  const std::uint8_t plan = data[0];
  size_t at = 1;
  for (int read = 0; at < size; ++read) {
    const size_t cut = 1 + (static_cast<size_t>(plan) * 131 + static_cast<size_t>(read) * 977) % 8192;
    const size_t n = cut < size - at ? cut : size - at;
    harbor::NetBytes bytes = harbor::GlobalNetBytesCache::Alloc(static_cast<int>(n));
    std::memcpy(bytes->data.data(), data + at, n);
    at += n;
    if (handler.DecodePackage(std::move(bytes), static_cast<int>(n), callback) ==
        harbor::NetPackageHandler::DecodeResult::BadFrameLength)
      break;  // the connection closes here
  }
  return 0;
}
