/*
 * Positions a perspective camera so that the stage fills its view, and toggles it against the UI's
 * orthographic camera. Both cameras are cached in static references shared by every instance:
 * awake sets the perspective one, and getCamera fills whichever is missing before each use. Apply
 * derives the position from the screen's aspect and the camera's field of view, so it has to run
 * again when either changes.
 */
#include "scene/stage_camera_view.h"

#include <cmath>
#include <memory>
#include <numbers>

#include "platform/engine/instantiate.h"
#include "platform/engine/scene_object.h"
#include "platform/engine/scene_query.h"
#include "platform/engine/screen.h"
#include "platform/ui/stage_gestures.h"

namespace harbor {

engine::Ref<engine::Camera> StageCameraView::mCamera;
engine::Ref<engine::Camera> StageCameraView::mOrtCamera;

void StageCameraView::awake() { mCamera = sceneObject().getComponent<engine::Camera>(); }

void StageCameraView::getCamera() {
  if (!mCamera)
    if (engine::World* world = engine::World::current()) {
      auto views = engine::componentsOf<StageCameraView>(*world);
      if (!views.empty()) mCamera = views.front()->sceneObject().getComponent<engine::Camera>();
    }
  if (!mOrtCamera) mOrtCamera = ui::StageCamera::camera;
}

void StageCameraView::ChangeCamera(bool orthographicCamera) {
  getCamera();
  if (mCamera) mCamera->setEnabled(!orthographicCamera);
  if (mOrtCamera) mOrtCamera->setEnabled(orthographicCamera);
}

void StageCameraView::Apply() {
  getCamera();
  if (!mCamera) return;
  // The two calls end with the perspective camera enabled and the orthographic one disabled.
  if (mOrtCamera && !mOrtCamera->enabled()) {
    ChangeCamera(true);
    ChangeCamera(false);
  }
  if (engine::Screen::height() == 0) return;
  double aspect = static_cast<double>(engine::Screen::width()) / engine::Screen::height();
  double fovRad = mCamera->fieldOfView() * std::numbers::pi / 180.0;
  // x in floating point: 1920 × 1080 gives 8.88.
  double x = std::trunc(aspect * 500) * 5 / 500;
  // The distance at which half the field of view spans 5 units: at 60 degrees, 5 / tan(30°) gives
  // z of about -8.66.
  double z = -5 / std::tan(fovRad / 2);
  mCamera->transform().setLocalPosition({static_cast<float>(x), -5, static_cast<float>(z)});
  mCamera->orthographic = false;
}

void StageCameraView::RegisterComponentType() {
  engine::ComponentTypes::add("StageCameraView", [](const engine::JsonNode&) { return std::make_unique<StageCameraView>(); });
}

}  // namespace harbor
