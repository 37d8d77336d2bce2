/*
 * Moves this object's own transform in answer to swipe, pinch and twist gestures. SetTouchHolder
 * subscribes the swipe and pinch handlers and attachRotation the twist one; each callback holds a
 * Ref and checks it, so a gesture that outlives the component does nothing. Pinches share two
 * tween handles and a counter that decides between easing and setting at once. dropGestures ends
 * all three subscriptions, both when the holder changes and on destruction.
 */
#include "scene/main_city_cam_ctrl.h"

#include <algorithm>

#include "platform/engine/camera.h"
#include "platform/engine/instantiate.h"
#include "platform/engine/scene_query.h"
#include "platform/engine/transform.h"
#include "platform/rig/camera_rig.h"

namespace harbor {

using engine::Vec3;

engine::Ref<MainCityCamCtrl> MainCityCamCtrl::Singleton;

// The component constructed last is the one Singleton names.
MainCityCamCtrl::MainCityCamCtrl() { Singleton = this; }

void MainCityCamCtrl::dropGestures() {
  auto drop = [](std::shared_ptr<ui::Gesture>& g, int& id) {
    if (!g) return;
    g->unsubscribe(id);
    g->dispose();
    g.reset();
    id = 0;
  };
  drop(m_swipe, m_swipeId);
  drop(m_pinch, m_pinchId);
  drop(m_rotate, m_rotateId);
}

void MainCityCamCtrl::SetTouchHolder(const engine::Ref<engine::SceneObject>& go) {
  // This part runs for an empty go too, so passing one detaches everything. It also drops the
  // twist gesture, so attachRotation has to be called after this, not before. Resetting the
  // counter lets the next ten pinches tween again.
  if (vCam) vCam->setActive(false);
  dropGestures();
  m_touchHolder = go;
  m_pinchedTime = 0;
  if (!go) return;
  engine::Ref<MainCityCamCtrl> self(this);
  m_swipe = ui::Gesture::attach(ui::GestureKind::Swipe, *go);
  m_swipeId = m_swipe->subscribe([self](const engine::Vec2& d) {
    if (self) self->OnSwipeMove(d.x, d.y);
  });
  m_pinch = ui::Gesture::attach(ui::GestureKind::Pinch, *go);
  m_pinchId = m_pinch->subscribe([self](const engine::Vec2& d) {
    if (self) self->OnPinch(d.x);
  });
}

void MainCityCamCtrl::attachRotation(const std::shared_ptr<ui::Gesture>& twist) {
  // The held gesture is disposed before the new one is stored, so twist must not be the one
  // already attached.
  if (m_rotate) {
    m_rotate->unsubscribe(m_rotateId);
    m_rotate->dispose();
  }
  m_rotate = twist;
  if (!twist) return;
  engine::Ref<MainCityCamCtrl> self(this);
  m_rotateId = twist->subscribe([self](const engine::Vec2& d) {
    if (self) self->OnRotate(d.x);
  });
}

void MainCityCamCtrl::PlayCameraAni(bool value) {
  if (!vCam) return;
  vCam->setActive(value);
  if (!value) return;
  // Rewinds the cart, so each showing starts from the beginning of its path.
  if (auto* cart = vCam->getComponentInChildren<rig::PathCart>()) cart->m_Position = 0;
}

void MainCityCamCtrl::OnPinch(float delta) {
  engine::Camera* main = engine::Camera::main();
  float mainFov = main ? main->fieldOfView() : 60;
  // Kept: the field of view only picks the height and pitch; it is not written back.
  float fov = std::clamp(mainFov - easePinch * delta, 15.0f, 45.0f);
  // Maps 15..45 to 0..1 for both curves. With a main field of view of 60, easePinch 10 and delta
  // 1, 50 clamps to 45 and t is 1: the default curves give height 17 + 0 and pitch 28 + 10. At t =
  // 0 they give 11 and 18.
  float t = (fov - 15) / 30;
  engine::Transform& cam = transform();
  Vec3 pos = cam.localPosition();
  pos.y = initPosY + pinchPosCurve.evaluate(t);
  Vec3 euler = cam.localEulerAngles();
  euler.x = initAngle + pinchAngleCurve.evaluate(t);
  ++m_pinchedTime;
  // Kept: the first 10 pinches tween, later ones set at once.
  if (m_pinchedTime <= 10) {
    if (m_moveTween) m_moveTween->kill();
    if (m_rotateTween) m_rotateTween->kill();
    m_moveTween = tween::localMoveTo(cam, pos, 0.3f);
    m_rotateTween = tween::localRotateTo(cam, euler, 0.3f);
    return;
  }
  // A tween still running from an earlier pinch would overwrite the values set below.
  if (m_moveTween) m_moveTween->kill();
  if (m_rotateTween) m_rotateTween->kill();
  cam.setLocalPosition(pos);
  cam.setLocalEulerAngles(euler);
}

void MainCityCamCtrl::OnSwipeMove(float dx, float dy) {
  // "The camera" is this object, as for pinch and rotation.
  engine::Transform& cam = transform();
  Vec3 p = cam.position();
  Vec3 forward = cam.forward();
  // Flattened and renormalised, so the camera's pitch neither changes its height nor slows the
  // pan.
  forward.y = 0;
  forward = forward.normalized();
  Vec3 right = cam.right();
  right.y = 0;
  right = right.normalized();
  Vec3 next = p + forward * (dy * easeMove) - right * (dx * easeMove);
  // The circle is centred on dragControlPos - dragOffsetCenterPos in x and z. A step that reaches
  // the edge is refused whole, not shortened: with both offsets zero and a limit of 30, (18, 24)
  // gives 900, which is not below 900.
  float gx = next.x + dragOffsetCenterPos.x - dragControlPos.x;
  float gz = next.z + dragOffsetCenterPos.z - dragControlPos.z;
  if (gx * gx + gz * gz < maxDragDeltaDistance * maxDragDeltaDistance) cam.setPosition(next);
}

void MainCityCamCtrl::OnRotate(float delta) {
  engine::Transform& cam = transform();
  Vec3 pivot = cam.position() + cam.forward() * rotateRadiua;
  // Turning about the camera's own up axis moves it around the pivot; lookAt then aims it at that
  // same point again.
  cam.rotateAround(pivot, cam.up(), easeRotaion * delta);
  cam.lookAt(pivot);
}

void MainCityCamCtrl::onDestroy() { dropGestures(); }

void MainCityCamCtrl::resolveObjectPaths(engine::SceneObject& root) {
  if (!m_vCamPath.empty()) vCam = engine::findChildByPath(root, m_vCamPath);
}

void MainCityCamCtrl::RegisterComponentType() {
  engine::ComponentTypes::add("MainCityCamCtrl", [](const engine::JsonNode& f) {
    auto c = std::make_unique<MainCityCamCtrl>();
    // An absent key leaves the member's default in place.
    auto num = [&f](const char* key, float& out) {
      if (const auto* v = f.find(key)) out = v->asFloat();
    };
    num("initAngle", c->initAngle);
    num("initPosY", c->initPosY);
    num("maxDragDeltaDistance", c->maxDragDeltaDistance);
    num("rotateRadiua", c->rotateRadiua);
    num("easeMove", c->easeMove);
    num("easePinch", c->easePinch);
    num("easeRotaion", c->easeRotaion);
    c->m_vCamPath = f.get("vCam").asString();
    return c;
  });
}

}  // namespace harbor
