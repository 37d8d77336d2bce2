/*
 * Selects the live virtual camera by priority and layers temporary effects over it: shakes, a
 * timed effect object and blanked culling masks. awake gathers the cameras and the default blend
 * time, start records the UI camera's home, and update copies the main camera's field of view to
 * the scene camera. CurCamera and curCamOrgPos change together, because Shake moves the one back
 * to the other before and after it runs. Each effect keeps what it needs to undo itself, so a
 * repeated call restarts it instead of stacking.
 */
#include "scene/virtual_camera_mgr.h"

#include <memory>
#include <string>

#include "core/coroutine_manager.h"
#include "core/logger.h"
#include "platform/engine/scene_object.h"
#include "platform/engine/scene_query.h"
#include "platform/ui/stage_gestures.h"

namespace harbor {

engine::Ref<VirtualCameraMgr> VirtualCameraMgr::Singleton;

VirtualCameraMgr::VirtualCameraMgr() { Singleton = this; }

void VirtualCameraMgr::awake() {
  Singleton = this;
  engine::Camera* main = engine::Camera::main();
  if (main) {
    vCameraBrain = main->sceneObject().getComponent<rig::CameraBrain>();
    // Read before SetCameraEase can change it; both camera switches restore this value.
    if (vCameraBrain) originCamDur = vCameraBrain->defaultBlendTime;
    if (engine::Transform* first = main->transform().child(0)) sceneCamera = first->sceneObject().getComponent<engine::Camera>();
  }
  if (!sceneCamera) Logger::err(kNoSceneCamera);
  if (engine::Transform* player = transform().find("PlayerCam"))
    playerCamera = player->sceneObject().getComponent<rig::VirtualShot>();
  vCameras.clear();
  // Numbering must start at 0 without gaps: with MainCam0, MainCam1 and MainCam3, the loop stops
  // at 2 and MainCam3 is never added.
  for (int i = 0;; ++i) {
    std::string name = "MainCam" + std::to_string(i);
    engine::Transform* child = transform().find(name);
    if (!child) break;
    auto* shot = child->sceneObject().getComponent<rig::VirtualShot>();
    if (!shot) Logger::err(std::string(kNoVirtualCamera) + name);
    vCameras.emplace_back(shot);
  }
  // The first camera that exists (an empty slot is skipped).
  for (const auto& cam : vCameras)
    if (cam) {
      CurCamera = cam;
      curCamOrgPos = cam->transform().position();
      break;
    }
}

void VirtualCameraMgr::start() {
  if (ui::StageCamera::camera) uiOrgPos = ui::StageCamera::camera->transform().position();
}

void VirtualCameraMgr::update() {
  engine::Camera* main = engine::Camera::main();
  if (main && sceneCamera) sceneCamera->setFieldOfView(main->fieldOfView());
}

void VirtualCameraMgr::onDestroy() {
  if (tween) tween->kill();
  if (uiTween) uiTween->kill();
}

void VirtualCameraMgr::SetCameraEase(float dur) {
  if (vCameraBrain) vCameraBrain->defaultBlendTime = dur;
}

void VirtualCameraMgr::ChangeCamera(int index) {
  // Comes before the index check, so an out-of-range index still resets the blend time.
  if (vCameraBrain) vCameraBrain->defaultBlendTime = originCamDur;
  // The negative test must come first, as the cast would turn -1 into a huge unsigned value.
  if (index < 0 || static_cast<size_t>(index) >= vCameras.size()) return;
  // Drops the player camera below the 10 of the unselected cameras, undoing the 100 given by
  // ChangeToPlayerCamera.
  if (playerCamera) playerCamera->priority = 1;
  for (size_t i = 0; i < vCameras.size(); ++i) {
    const auto& cam = vCameras[i];
    if (!cam) continue;
    if (i == static_cast<size_t>(index)) {
      cam->priority = 50;
      // An empty slot is skipped above, so selecting one leaves CurCamera and its home unchanged.
      CurCamera = cam;
      curCamOrgPos = cam->transform().position();
    } else {
      cam->priority = 10;
    }
  }
}

void VirtualCameraMgr::ChangeToPlayerCamera(const engine::Ref<engine::Transform>& lookAt,
                                            const engine::Ref<engine::Transform>& follow) {
  if (vCameraBrain) vCameraBrain->defaultBlendTime = originCamDur;
  if (!playerCamera) return;
  playerCamera->lookAt = lookAt;
  playerCamera->follow = follow;
  // Outranks the 50 of a selected camera, which keeps its priority underneath until the next
  // ChangeCamera.
  playerCamera->priority = 100;
}

void VirtualCameraMgr::Shake() { Shake(shakeDuration, shakeStrength, shakeVibrato, shakeRandom); }

void VirtualCameraMgr::Shake(float dur, float str, int vib, float dis) {
  // A shake cut off by this one puts its own camera back first, so no displacement stays.
  if (tween && tween->isActive() && m_shakenCamera) m_shakenCamera->transform().setPosition(m_shakenHome);
  if (tween) tween->kill();
  if (uiTween) uiTween->kill();
  // The camera and its home are those of this call: a later ChangeCamera or a shake cut off by
  // this one never moves the wrong camera or leaves a displacement behind.
  engine::Ref<engine::Camera> uiCam = ui::StageCamera::camera;
  engine::Ref<rig::VirtualShot> cam = CurCamera;
  // Copied by value for the completion callbacks, which run after the members may have changed.
  engine::Vec3 uiHome = uiOrgPos, camHome = curCamOrgPos;
  engine::Vec3 strength{str, str, str};
  auto restoreUi = [uiCam, uiHome] {
    if (uiCam) uiCam->transform().setPosition(uiHome);
  };
  if (uiCam) {
    // The shake has to start from the home position, or a displacement left by the interrupted one
    // would become its new centre.
    uiCam->transform().setPosition(uiHome);
    uiTween = tween::shakePosition(uiCam->transform(), dur, strength, vib, dis, true);
    // With a virtual camera present, the completion of its equally long shake restores the UI
    // camera too; this callback covers the case without one.
    if (!cam) uiTween->onComplete(restoreUi);
  }
  // Kept for the next Shake, which may come after CurCamera has changed. It is stored even when
  // empty, replacing the camera of the earlier shake.
  m_shakenCamera = cam;
  m_shakenHome = camHome;
  if (cam) {
    cam->transform().setPosition(camHome);
    tween = tween::shakePosition(cam->transform(), dur, strength, vib, dis, true);
    tween->onComplete([restoreUi, cam, camHome] {
      restoreUi();
      if (cam) cam->transform().setPosition(camHome);
    });
  }
}

void VirtualCameraMgr::PlayCamEft() {
  if (!CamEft) return;
  auto* scheduler = CoroutineManager::Singleton.get();
  // Cancels the pending hide so the effect gets a full second again: calls at 0 s and 0.6 s hide
  // it at 1.6 s, not at 1.0 s.
  if (camEftId > 0 && scheduler) scheduler->stopCoroutine(camEftId);
  camEftId = 0;
  CamEft->setActive(true);
  // Without a scheduler the effect stays shown, as nothing is left to hide it.
  if (!scheduler) return;
  engine::Ref<VirtualCameraMgr> self(this);
  camEftId = scheduler->delayedCall(1.0f, [self] {
    // The component may be gone by the time the delay ends.
    if (!self) return;
    if (self->CamEft) self->CamEft->setActive(false);
    // Marks the call as finished, so the next PlayCamEft does not stop an id that has already run.
    self->camEftId = 0;
  });
}

void VirtualCameraMgr::ToggleCameraCulling(bool flag) {
  engine::Camera* main = engine::Camera::main();
  if (!flag) {
    // On a second false the masks are already 0, and saving them again would lose the real ones.
    if (!m_cullingSaved) {
      if (main) oldMainCulling = main->cullingMask;
      if (sceneCamera) oldSceneCulling = sceneCamera->cullingMask;
      m_cullingSaved = true;
    }
    if (main) main->cullingMask = 0;
    if (sceneCamera) sceneCamera->cullingMask = 0;
    return;
  }
  if (!m_cullingSaved) return;
  if (main) main->cullingMask = oldMainCulling;
  if (sceneCamera) sceneCamera->cullingMask = oldSceneCulling;
  // Lets the next false save the masks as they are then.
  m_cullingSaved = false;
}

void VirtualCameraMgr::resolveObjectPaths(engine::SceneObject& root) {
  if (!m_camEftPath.empty()) CamEft = engine::findChildByPath(root, m_camEftPath);
}

void VirtualCameraMgr::RegisterComponentType() {
  engine::ComponentTypes::add("VirtualCameraMgr", [](const engine::JsonNode& f) {
    auto c = std::make_unique<VirtualCameraMgr>();
    // Absent fields keep the defaults of the header, such as 0.2 for shakeDuration.
    if (const auto* v = f.find("shakeDuration")) c->shakeDuration = v->asFloat();
    if (const auto* v = f.find("shakeStrength")) c->shakeStrength = v->asFloat();
    if (const auto* v = f.find("shakeVibrato")) c->shakeVibrato = v->asInt();
    if (const auto* v = f.find("shakeRandom")) c->shakeRandom = v->asFloat();
    // Only the path is kept here; resolveObjectPaths turns it into an object once given a root.
    c->m_camEftPath = f.get("CamEft").asString();
    return c;
  });
}

}  // namespace harbor
