#pragma once
// The battle camera manager: switches between the rig's virtual cameras (its "MainCam<n>"
// children, and "PlayerCam") by priority, shakes the current camera and the UI stage camera,
// shows a camera effect for a second, and turns culling of the main and scene cameras off and
// on. Registered as the template component type "VirtualCameraMgr" (fields "shakeDuration",
// "shakeStrength", "shakeVibrato", "shakeRandom", "CamEft" by path). Main thread only.
// The names are the scripts' API.

#include <cstdint>
#include <vector>

#include "platform/engine/camera.h"
#include "platform/engine/component.h"
#include "platform/engine/instantiate.h"
#include "platform/engine/ref.h"
#include "platform/engine/vec.h"
#include "platform/rig/camera_rig.h"
#include "platform/tween/tween.h"

namespace harbor {

class VirtualCameraMgr final : public engine::Component, public engine::ResolvesObjectPaths {
 public:
  // Texts the logs rely on word for word.
  static constexpr const char* kNoSceneCamera = "找不到场景相机";
  static constexpr const char* kNoVirtualCamera = "SpawnerManager:findTriggers:不能找到该节点";

  VirtualCameraMgr();
  static engine::Ref<VirtualCameraMgr> Singleton;

  engine::Ref<rig::VirtualShot> CurCamera;
  engine::Ref<rig::CameraBrain> vCameraBrain;
  engine::Ref<rig::VirtualShot> playerCamera;
  // One slot per "MainCam<n>" child; a child without a virtual camera keeps an empty slot, as
  // scripts index ChangeCamera by those numbers.
  std::vector<engine::Ref<rig::VirtualShot>> vCameras;
  engine::Ref<engine::Camera> sceneCamera;
  tween::TweenRef tween;
  tween::TweenRef uiTween;
  engine::Vec3 uiOrgPos;
  engine::Vec3 curCamOrgPos;
  float originCamDur = 0;
  float shakeDuration = 0.2f;
  float shakeStrength = 0.3f;
  int shakeVibrato = 50;
  float shakeRandom = 3;
  engine::Ref<engine::SceneObject> CamEft;
  int64_t camEftId = 0;
  int oldMainCulling = 0;
  int oldSceneCulling = 0;

  void SetCameraEase(float dur);
  // Kept: both restore the blend time, so SetCameraEase applies only when called after them.
  void ChangeCamera(int index);
  // Kept: CurCamera stays as it was.
  void ChangeToPlayerCamera(const engine::Ref<engine::Transform>& lookAt, const engine::Ref<engine::Transform>& follow);
  engine::Ref<rig::VirtualShot> GetCurCamera() const { return CurCamera; }
  void Shake();
  void Shake(float dur, float str, int vib, float dis);
  void PlayCamEft();
  // false saves the masks (the first saved ones stay on a second false) and draws nothing; true
  // restores saved masks, and changes nothing when none are saved.
  void ToggleCameraCulling(bool flag);

  static void RegisterComponentType();
  void resolveObjectPaths(engine::SceneObject& root) override;

 protected:
  void awake() override;
  void start() override;
  void update() override;
  void onDestroy() override;

 private:
  bool m_cullingSaved = false;
  engine::Ref<rig::VirtualShot> m_shakenCamera;
  engine::Vec3 m_shakenHome;
  std::string m_camEftPath;
};

}  // namespace harbor
