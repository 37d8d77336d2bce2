#pragma once
// Effects on a camera: a circular wipe of the camera image, and a projected shadow rendered by
// a hand-driven shadow camera into a temporary image. Registered as template component types
// under their own names. Main thread only.
//
// The wipe (CameraFilterPack_TV_WideScreenCircle) tweens Size between 0 and MaxSize with the
// camera's viewport reduced to FaceScale, and disables itself at the tween's end; a new wipe
// kills a running one first. Disabled, it gives the camera its full viewport back and destroys
// its surface. Without image effects on the platform it disables itself at start and FadeIn or
// FadeOut change nothing.

#include <memory>
#include <string>

#include "platform/engine/camera.h"
#include "platform/engine/component.h"
#include "platform/engine/mat4.h"
#include "platform/engine/ref.h"
#include "platform/engine/render_data.h"
#include "platform/engine/render_targets.h"
#include "platform/engine/vec.h"
#include "platform/tween/tween.h"

namespace harbor {

class CameraFilterPack_TV_WideScreenCircle final : public engine::Component, public engine::CameraImageHooks {
 public:
  static constexpr const char* kShaderName = "CameraFilterPack/TV_WideScreenCircle";

  std::string SCShader;  // the shader's name; empty for none
  std::shared_ptr<engine::Surface> SCMaterial;
  float TweenTime = 1;
  tween::Ease tweenEase = tween::Ease::InQuart;
  float FaceScale = 0.999f;
  float MaxSize = 0.555f;
  float Size = 0;
  float Smooth = 0.05f;

  // True when the wipe starts; false, changing nothing, without image effects.
  bool FadeIn();
  bool FadeOut();
  void toDisable() { setEnabled(false); }
  // The surface, made from SCShader when missing; null without a shader.
  engine::Surface* material();

  void onRenderImage(engine::RenderImage& source, engine::RenderImage& destination) override;

 protected:
  void start() override;
  void onDisable() override;

 private:
  bool wipe(float from, float to);
  tween::TweenRef m_tween;
};

// Renders the shadow camera by hand each frame into a temporary image that the projector's
// surface shows ("_ShadowTex", with "ShadowMatrix" the camera's device view-projection). A
// shadowSize not above 0 (or not finite) takes no image and skips every write. Destruction
// releases only an image it took.
class ProjectorShadow final : public engine::Component {
 public:
  static constexpr const char* kImageName = "shadowmap_texture";

  engine::Vec2 shadowSize{1024, 1024};
  engine::Ref<engine::Camera> shadowCamera;
  engine::Ref<engine::ImageProjector> projector;
  std::shared_ptr<engine::RenderImage> shadowTexture;
  engine::Mat4 matVP = engine::Mat4::identity();

 protected:
  void start() override;
  void lateUpdate() override;
  void onDestroy() override;

 private:
  std::shared_ptr<engine::RenderImage> m_taken;
};

void registerCameraEffectComponentTypes();

}  // namespace harbor
