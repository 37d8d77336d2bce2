#pragma once
// The perspective camera that frames the 10-unit-high UI stage, and the switch between it and
// the UI's orthographic stage camera. Registered as the template component type
// "StageCameraView". Main thread only. The names are the scripts' API.

#include "platform/engine/camera.h"
#include "platform/engine/component.h"
#include "platform/engine/ref.h"

namespace harbor {

class StageCameraView final : public engine::Component {
 public:
  static engine::Ref<engine::Camera> mCamera;
  static engine::Ref<engine::Camera> mOrtCamera;

  // Fills a missing mCamera from the first StageCameraView in the scene and a missing
  // mOrtCamera from the UI's stage camera.
  static void getCamera();
  // Enables the orthographic camera when true, the perspective one when false, disabling the
  // other; missing ones are skipped.
  static void ChangeCamera(bool orthographicCamera);
  // Places mCamera so that it frames the stage in perspective. A screen of height 0 changes
  // nothing.
  static void Apply();

  static void RegisterComponentType();

 protected:
  void awake() override;
};

}  // namespace harbor
