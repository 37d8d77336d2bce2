#include "platform/engine/texture.h"

#include "platform/engine/console_log.h"

namespace harbor::engine {

namespace {

void putU32(std::string& out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}

uint32_t readU32(const std::string& s, size_t at) {
  uint32_t v = 0;
  for (int i = 3; i >= 0; --i) v = (v << 8) | static_cast<unsigned char>(s[at + static_cast<size_t>(i)]);
  return v;
}

}  // namespace

std::string Texture::Encode(uint32_t width, uint32_t height, std::string_view pixels) {
  std::string out;
  out.reserve(kHeaderSize + pixels.size());
  putU32(out, width);
  putU32(out, height);
  out.append(pixels);
  return out;
}

std::shared_ptr<Texture> Texture::FromBytes(const std::string& name, const std::string& data) {
  if (data.size() < kHeaderSize) {
    ConsoleLog::error("Failed to load texture '" + name + "': " + std::to_string(data.size()) +
                      " bytes hold no size.");
    return nullptr;
  }
  return std::make_shared<Texture>(name, data, readU32(data, 0), readU32(data, 4));
}

}  // namespace harbor::engine
