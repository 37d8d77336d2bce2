#pragma once
// The main-city camera: this object is the camera the gestures move. A swipe pans it over the
// ground inside a circle, a pinch sets its height and pitch from the main camera's field of
// view through two curves, a twist turns it about a pivot ahead of it. Registered as the
// template component type "MainCityCamCtrl" ("vCam" names an object of the same copy by path).
// Main thread only. The names are the scripts' API.

#include <memory>

#include <string>

#include "platform/engine/component.h"
#include "platform/engine/instantiate.h"
#include "platform/engine/key_curve.h"
#include "platform/engine/ref.h"
#include "platform/engine/scene_object.h"
#include "platform/engine/vec.h"
#include "platform/tween/tween.h"
#include "platform/ui/stage_gestures.h"

namespace harbor {

class MainCityCamCtrl final : public engine::Component, public engine::ResolvesObjectPaths {
 public:
  MainCityCamCtrl();
  static engine::Ref<MainCityCamCtrl> Singleton;

  engine::Ref<engine::SceneObject> vCam;
  float initAngle = 28;
  engine::KeyCurve pinchAngleCurve{{{0, -10, 0, 0}, {1, 10, 0, 0}}};
  float initPosY = 17;
  engine::KeyCurve pinchPosCurve{{{0, -6, 0, 0}, {1, 0, 0, 0}}};
  engine::Vec3 dragControlPos;
  engine::Vec3 dragOffsetCenterPos;
  float maxDragDeltaDistance = 30;
  float rotateRadiua = 15;
  float easeMove = 0.01f;
  float easePinch = 10;
  float easeRotaion = -1;

  // Hides vCam and attaches a swipe and a pinch gesture to go (a second call disposes the first
  // ones, so no move is applied twice; an empty go gets none).
  void SetTouchHolder(const engine::Ref<engine::SceneObject>& go);
  void PlayCameraAni(bool value);
  // Gesture handlers; the rotation one runs only when a twist gesture is attached.
  void OnSwipeMove(float dx, float dy);
  void OnPinch(float delta);
  void OnRotate(float delta);
  void attachRotation(const std::shared_ptr<ui::Gesture>& twist);

  int pinchedTime() const { return m_pinchedTime; }
  static void RegisterComponentType();
  void resolveObjectPaths(engine::SceneObject& root) override;

 protected:
  void onDestroy() override;

 private:
  void dropGestures();
  engine::Ref<engine::SceneObject> m_touchHolder;
  std::shared_ptr<ui::Gesture> m_swipe, m_pinch, m_rotate;
  int m_swipeId = 0, m_pinchId = 0, m_rotateId = 0;
  tween::TweenRef m_moveTween, m_rotateTween;
  int m_pinchedTime = 0;
  std::string m_vCamPath;
};

}  // namespace harbor
