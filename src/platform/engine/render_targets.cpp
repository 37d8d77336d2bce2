/*
 * Keeps two process-wide lists, the live temporaries and the recorded image copies, and turns
 * projections into their device form.
 */
#include "platform/engine/render_targets.h"

#include <algorithm>

namespace harbor::engine {

namespace {

std::vector<std::shared_ptr<RenderImage>>& temporaries() {
  static std::vector<std::shared_ptr<RenderImage>> live;
  return live;
}

std::vector<ImageCopy>& copies() {
  static std::vector<ImageCopy> list;
  return list;
}

}  // namespace

std::shared_ptr<RenderImage> RenderTargets::take(int width, int height, int depthBits) {
  if (width < 1 || height < 1) return nullptr;
  auto image = std::make_shared<RenderImage>(width, height, depthBits);
  temporaries().push_back(image);
  return image;
}

void RenderTargets::release(const std::shared_ptr<RenderImage>& image) {
  auto& live = temporaries();
  // Only the list's reference goes; the image lives on while a caller holds it.
  live.erase(std::remove(live.begin(), live.end(), image), live.end());
}

size_t RenderTargets::liveCount() { return temporaries().size(); }

void ImageCopies::copy(const RenderImage& source, const RenderImage& destination, const Surface* through) {
  // The entry holds bare addresses and does not keep the images alive, while the shader name is
  // copied and outlasts the surface.
  copies().push_back({&source, &destination, through ? through->shader : std::string()});
}

const std::vector<ImageCopy>& ImageCopies::all() { return copies(); }
void ImageCopies::clear() { copies().clear(); }

Mat4 deviceProjection(const Mat4& projection, bool intoImage) {
  Mat4 out = projection;
  // Negating the row flips the projected y: a point that landed at 0.5 lands at -0.5.
  if (intoImage)
    for (int col = 0; col < 4; ++col) out.at(1, col) = -out.at(1, col);
  return out;
}

}  // namespace harbor::engine
