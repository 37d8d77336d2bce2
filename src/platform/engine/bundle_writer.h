#pragma once
// Writes bundle images in the container format that Bundle reads (layout in bundle.h).
// For tools and tests; callable from any thread.

#include <string>
#include <string_view>

#include "platform/engine/bundle_asset.h"

namespace harbor::engine {

class BundleWriter {
 public:
  explicit BundleWriter(std::string name) : m_name(std::move(name)) {}
  BundleWriter& add(AssetType type, std::string_view name, std::string_view data);
  BundleWriter& addText(std::string_view name, std::string_view data) { return add(AssetType::Text, name, data); }
  BundleWriter& addTemplate(const TemplateNode& root) { return add(AssetType::Template, root.name, root.ToJson().dump()); }
  // A texture of the given size (texture.h), without pixels unless given.
  BundleWriter& addTexture(std::string_view name, uint32_t width, uint32_t height, std::string_view pixels = {});
  // The finished image. Throws std::length_error when a name or the image is too long.
  std::string bytes() const;

 private:
  std::string m_name;
  std::string m_assets;
  uint32_t m_count = 0;
};

}  // namespace harbor::engine
