#pragma once
// A sprite frame: a rectangle of an image (in pixels, from its lower-left corner) with a pivot
// normalised to the rectangle (0..1 on each axis). Nothing here draws. Main thread only.

#include <memory>

#include "platform/engine/texture.h"
#include "platform/engine/vec.h"

namespace harbor::engine {

struct PixelRect {
  float x = 0, y = 0, width = 0, height = 0;
  bool operator==(const PixelRect&) const = default;
};

class SpriteFrame {
 public:
  // Null when the image is.
  static std::shared_ptr<SpriteFrame> create(std::shared_ptr<Texture> image, const PixelRect& rect, const Vec2& pivot);

  const std::shared_ptr<Texture>& image() const { return m_image; }
  const PixelRect& rect() const { return m_rect; }
  const Vec2& pivot() const { return m_pivot; }

 private:
  SpriteFrame(std::shared_ptr<Texture> image, const PixelRect& rect, const Vec2& pivot)
      : m_image(std::move(image)), m_rect(rect), m_pivot(pivot) {}
  std::shared_ptr<Texture> m_image;
  PixelRect m_rect;
  Vec2 m_pivot;
};

inline std::shared_ptr<SpriteFrame> SpriteFrame::create(std::shared_ptr<Texture> image, const PixelRect& rect,
                                                       const Vec2& pivot) {
  if (!image) return nullptr;
  return std::shared_ptr<SpriteFrame>(new SpriteFrame(std::move(image), rect, pivot));
}

}  // namespace harbor::engine
