/*
 * Builds bundle images in memory: add serialises each asset straight into a growing buffer, and
 * bytes wraps that buffer with the header, name, count and CRC.
 */
#include "platform/engine/bundle_writer.h"

#include <cstring>
#include <stdexcept>

#include <zlib.h>

#include "platform/engine/bundle.h"
#include "platform/engine/texture.h"

namespace harbor::engine {

namespace {

// Emits the lowest byte first whatever the host's byte order: 0x1234 in 2 bytes becomes 34 12.
void put(std::string& out, uint64_t v, int bytes) {
  for (int i = 0; i < bytes; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}

// The length field has 2 bytes, so 65535 bytes is the longest name.
void putName(std::string& out, std::string_view s) {
  if (s.size() > 0xFFFF) throw std::length_error("bundle name too long");
  put(out, s.size(), 2);
  out.append(s);
}

}  // namespace

BundleWriter& BundleWriter::addTexture(std::string_view name, uint32_t width, uint32_t height, std::string_view pixels) {
  return add(AssetType::Texture, name, Texture::Encode(width, height, pixels));
}

BundleWriter& BundleWriter::add(AssetType type, std::string_view name, std::string_view data) {
  if (data.size() > 0xFFFFFFFFu) throw std::length_error("asset too large");
  m_assets.push_back(static_cast<char>(type));
  putName(m_assets, name);
  put(m_assets, data.size(), 4);
  m_assets.append(data);
  ++m_count;
  return *this;
}

// Leaves the writer unchanged, so more assets can be added and a new image taken.
std::string BundleWriter::bytes() const {
  std::string out;
  put(out, Bundle::kMagic, 4);
  put(out, 0, 4);  // total length, patched below
  put(out, 1, 2);
  putName(out, m_name);
  put(out, m_count, 4);
  out += m_assets;
  // Counts the CRC not yet appended: an unnamed, empty bundle has 16 bytes here and a total of 20.
  uint64_t total = out.size() + 4;
  if (total > 0xFFFFFFFFu) throw std::length_error("bundle too large");
  for (int i = 0; i < 4; ++i) out[4 + i] = static_cast<char>((total >> (8 * i)) & 0xFF);
  // Computed after the length is patched, because the CRC covers that field too.
  uint32_t crc = static_cast<uint32_t>(::crc32(0L, reinterpret_cast<const Bytef*>(out.data()), static_cast<uInt>(out.size())));
  put(out, crc, 4);
  return out;
}

}  // namespace harbor::engine
