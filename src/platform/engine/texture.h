#pragma once
// Texture assets: a picture's size in pixels and its pixel bytes. Nothing here draws; the UI
// layer sizes images from them. Main thread only (encoding is callable from any thread).
//
// Asset data: u32 width, u32 height (little-endian), then the pixel bytes, which may be absent.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "platform/engine/bundle_asset.h"

namespace harbor::engine {

class Texture : public Asset {
 public:
  Texture(std::string name, std::string data, uint32_t width, uint32_t height)
      : Asset(AssetType::Texture, std::move(name), std::move(data)), m_width(width), m_height(height) {}

  uint32_t width() const { return m_width; }
  uint32_t height() const { return m_height; }
  std::string_view pixels() const { return std::string_view(bytes()).substr(kHeaderSize); }

  static constexpr size_t kHeaderSize = 8;
  // The asset data of a texture.
  static std::string Encode(uint32_t width, uint32_t height, std::string_view pixels = {});
  // Null, with an error line, when data is shorter than its header.
  static std::shared_ptr<Texture> FromBytes(const std::string& name, const std::string& data);

 private:
  uint32_t m_width;
  uint32_t m_height;
};

}  // namespace harbor::engine
