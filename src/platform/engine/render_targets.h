#pragma once
// Images drawn into: render-target temporaries (taken and released, with a live count), the
// record of image copies (through a surface or straight), image projectors, whether the
// platform has image effects, and the device form of a projection for image targets. Nothing
// is drawn on this machine. Main thread only.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/engine/component.h"
#include "platform/engine/mat4.h"
#include "platform/engine/render_data.h"

namespace harbor::engine {

// Temporaries of 8-bit RGBA images.
class RenderTargets {
 public:
  // A new temporary; null for a size below 1.
  static std::shared_ptr<RenderImage> take(int width, int height, int depthBits);
  // Gives a temporary back; an image that is not a live temporary is ignored.
  static void release(const std::shared_ptr<RenderImage>& image);
  static size_t liveCount();
};

// One image copy: source to destination, through a surface's shader or straight.
struct ImageCopy {
  const RenderImage* source = nullptr;
  const RenderImage* destination = nullptr;
  std::string shader;  // empty: copied unchanged
};

class ImageCopies {
 public:
  static void copy(const RenderImage& source, const RenderImage& destination, const Surface* through = nullptr);
  static const std::vector<ImageCopy>& all();
  static void clear();
};

// Components on a camera's object that take part in its image pass (see Camera::renderImage).
class CameraImageHooks {
 public:
  virtual ~CameraImageHooks() = default;
  virtual void onRenderImage(RenderImage& source, RenderImage& destination) = 0;
};

// Projects an image onto the scene through its surface.
class ImageProjector : public Component {
 public:
  std::shared_ptr<Surface> surface = std::make_shared<Surface>();
};

struct RenderCaps {
  static inline bool imageEffectsSupported = true;
};

// The projection as the device needs it; into an image target the y row is negated.
Mat4 deviceProjection(const Mat4& projection, bool intoImage);

}  // namespace harbor::engine
