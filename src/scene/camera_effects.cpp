/*
 * Drives two camera effects from component callbacks. A wipe enables its component and lets a
 * tween move Size, which onRenderImage hands to the shader; the tween's completion disables the
 * component, and onDisable undoes the camera change. The shadow component takes its image once at
 * start, refreshes matrix and picture in lateUpdate, and gives the image back on destruction.
 */
#include "scene/camera_effects.h"

#include <cmath>

#include "platform/engine/instantiate.h"
#include "platform/engine/scene_object.h"

namespace harbor {

using engine::Camera;
using engine::RenderCaps;

void CameraFilterPack_TV_WideScreenCircle::start() {
  SCShader = kShaderName;
  if (!RenderCaps::imageEffectsSupported) setEnabled(false);
}

engine::Surface* CameraFilterPack_TV_WideScreenCircle::material() {
  if (!SCMaterial) {
    if (SCShader.empty()) return nullptr;
    SCMaterial = std::make_shared<engine::Surface>(SCShader);
  }
  return SCMaterial.get();
}

bool CameraFilterPack_TV_WideScreenCircle::FadeIn() { return wipe(0, MaxSize); }
bool CameraFilterPack_TV_WideScreenCircle::FadeOut() { return wipe(MaxSize, 0); }

bool CameraFilterPack_TV_WideScreenCircle::wipe(float from, float to) {
  if (!RenderCaps::imageEffectsSupported) return false;
  // A running wipe goes first: its completion would otherwise end this one.
  if (m_tween) m_tween->kill();
  // Size takes its starting value before the component is enabled, so no image is drawn with the
  // end value of the previous wipe.
  Size = from;
  setEnabled(true);
  if (auto* camera = sceneObject().getComponent<Camera>()) camera->viewport = {0, 0, FaceScale, FaceScale};
  // The tween can outlive this component, so its callbacks hold a Ref and test it: after
  // destruction a read gives 0 and a write is skipped.
  engine::Ref<CameraFilterPack_TV_WideScreenCircle> self(this);
  m_tween = tween::floatTo([self] { return self ? self->Size : 0.0f; },
                           [self](float v) {
                             if (self) self->Size = v;
                           },
                           to, TweenTime);
  m_tween->setEase(tweenEase).onComplete([self] {
    if (self) self->toDisable();
  });
  return true;
}

void CameraFilterPack_TV_WideScreenCircle::onRenderImage(engine::RenderImage& source,
                                                         engine::RenderImage& destination) {
  // The name is tested here because material() returns an existing SCMaterial without looking at
  // SCShader; clearing the name thus turns the effect into a plain copy.
  engine::Surface* surface = SCShader.empty() ? nullptr : material();
  if (!surface) {
    engine::ImageCopies::copy(source, destination);
    return;
  }
  surface->setFloat("_Value", Size);
  surface->setFloat("_Value2", Smooth);
  surface->setVector("_ScreenSize",
                     {static_cast<float>(source.width()), static_cast<float>(source.height()), 0, 0});
  engine::ImageCopies::copy(source, destination, surface);
}

void CameraFilterPack_TV_WideScreenCircle::onDisable() {
  if (auto* camera = sceneObject().getComponent<Camera>()) camera->viewport = {0, 0, 1, 1};
  // The next image rendered while enabled makes a new surface through material().
  SCMaterial.reset();
}

void ProjectorShadow::start() {
  // The bound is 1 because the casts below truncate: 0.5 would ask for a side of 0 pixels. Casting
  // NaN or infinity to int is undefined, hence the finite checks.
  const bool usable = std::isfinite(shadowSize.x) && std::isfinite(shadowSize.y) && shadowSize.x >= 1 &&
                      shadowSize.y >= 1;
  if (!usable) return;
  m_taken = engine::RenderTargets::take(static_cast<int>(shadowSize.x), static_cast<int>(shadowSize.y), 0);
  shadowTexture = m_taken;
  if (!shadowTexture) return;
  shadowTexture->name = kImageName;
  shadowTexture->powerOfTwo = true;
  shadowTexture->notSaved = true;
  if (shadowCamera) {
    shadowCamera->setEnabled(false);  // rendered by hand below
    shadowCamera->targetImage = shadowTexture;
  }
  if (projector && projector->surface) projector->surface->setImage("_ShadowTex", shadowTexture);
}

void ProjectorShadow::lateUpdate() {
  if (!shadowTexture || !shadowCamera) return;
  // Applied right to left: world to camera space first, then the device projection.
  matVP = engine::deviceProjection(shadowCamera->projectionMatrix(), true) * shadowCamera->worldToCameraMatrix();
  if (projector && projector->surface) projector->surface->setMatrix("ShadowMatrix", matVP);
  shadowCamera->render();
}

void ProjectorShadow::onDestroy() {
  // Releasing m_taken rather than the public shadowTexture leaves an image assigned from outside
  // alone.
  if (m_taken) engine::RenderTargets::release(m_taken);
  m_taken.reset();
  shadowTexture.reset();
}

void registerCameraEffectComponentTypes() {
  engine::ComponentTypes::add("CameraFilterPack_TV_WideScreenCircle", [](const engine::JsonNode& f) {
    auto c = std::make_unique<CameraFilterPack_TV_WideScreenCircle>();
    if (const auto* v = f.find("TweenTime")) c->TweenTime = v->asFloat();
    if (const auto* v = f.find("MaxSize")) c->MaxSize = v->asFloat();
    if (const auto* v = f.find("FaceScale")) c->FaceScale = v->asFloat();
    if (const auto* v = f.find("Smooth")) c->Smooth = v->asFloat();
    return c;
  });
  engine::ComponentTypes::add("ProjectorShadow", [](const engine::JsonNode& f) {
    auto c = std::make_unique<ProjectorShadow>();
    if (const auto* size = f.find("shadowSize"))
      c->shadowSize = {size->get("x").asFloat(), size->get("y").asFloat()};
    return c;
  });
}

}  // namespace harbor
