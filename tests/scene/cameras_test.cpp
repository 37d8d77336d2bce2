// Cameras: the battle camera manager (switching, shakes, the camera effect, culling), the
// main-city camera's gestures, the stage camera view, the free-look clamp and the mirror.

#include <cmath>
#include <memory>
#include <numbers>
#include <vector>

#include <gtest/gtest.h>

#include "core/logger.h"
#include "platform/engine/camera.h"
#include "platform/engine/screen.h"
#include "platform/rig/camera_rig.h"
#include "platform/ui/stage_gestures.h"
#include "scene/camera_extras.h"
#include "scene/main_city_cam_ctrl.h"
#include "scene/stage_camera_view.h"
#include "scene/virtual_camera_mgr.h"
#include "support/rescache_fixture.h"

namespace harbor {
namespace {

using engine::Vec3;

void expectNear(const Vec3& a, const Vec3& b, float eps = 1e-4f) {
  EXPECT_NEAR(a.x, b.x, eps);
  EXPECT_NEAR(a.y, b.y, eps);
  EXPECT_NEAR(a.z, b.z, eps);
}

class CameraTest : public ::testing::Test, public testing::ResCacheWorld {
 protected:
  CameraTest() {
    Logger::CurLevel(Logger::Level::All);
    ui::StageCamera::camera.reset();
    StageCameraView::mCamera.reset();
    StageCameraView::mOrtCamera.reset();
  }
  ~CameraTest() override {
    Logger::CurLevel(Logger::Level::Print);
    ui::StageCamera::camera.reset();
    engine::Camera::invertCulling = false;
  }

  // A main camera with a brain and a scene camera as its first child.
  engine::Camera& makeMainCamera(bool withSceneCamera = true) {
    auto main = world.createObject("Main Camera");
    main->setTag(engine::Camera::kMainTag);
    auto& cam = main->addComponent<engine::Camera>();
    cam.cullingMask = 0x0F;
    main->addComponent<rig::CameraBrain>().defaultBlendTime = 0.7f;
    if (withSceneCamera) {
      auto scene = world.createObject("SceneCam");
      scene->transform().setParent(&main->transform());
      scene->addComponent<engine::Camera>().cullingMask = 0xF0;
      sceneCam = scene;
    }
    return cam;
  }
  engine::Camera& makeUiCamera() {
    auto ui = world.createObject("UICam");
    ui->transform().setPosition({0, 0, -10});
    auto& cam = ui->addComponent<engine::Camera>();
    cam.orthographic = true;
    ui::StageCamera::camera = &cam;
    return cam;
  }
  // "PlayerCam", "MainCam0", "MainCam1" (no virtual camera) and "MainCam2", then the manager.
  VirtualCameraMgr& makeManager(bool withMainCam0 = true) {
    auto host = world.createObject("VCams");
    auto add = [&](const char* name, bool shot, Vec3 pos) {
      auto o = world.createObject(name);
      o->transform().setParent(&host->transform());
      o->transform().setPosition(pos);
      if (shot) o->addComponent<rig::VirtualShot>();
    };
    add("PlayerCam", true, {0, 0, 0});
    if (withMainCam0) {
      add("MainCam0", true, {1, 0, 0});
      add("MainCam1", false, {2, 0, 0});
      add("MainCam2", true, {3, 0, 0});
    }
    return host->addComponent<VirtualCameraMgr>();
  }

  engine::Ref<engine::SceneObject> sceneCam;
};

TEST_F(CameraTest, ManagerFindsItsCamerasAndKeepsEmptySlots) {
  auto& main = makeMainCamera();
  auto& mgr = makeManager();
  EXPECT_EQ(VirtualCameraMgr::Singleton.get(), &mgr);
  ASSERT_EQ(mgr.vCameras.size(), 3u);
  EXPECT_TRUE(mgr.vCameras[0]);
  EXPECT_FALSE(mgr.vCameras[1]);
  EXPECT_TRUE(mgr.vCameras[2]);
  EXPECT_TRUE(log.contains(std::string(VirtualCameraMgr::kNoVirtualCamera) + "MainCam1"));
  EXPECT_EQ(mgr.CurCamera, mgr.vCameras[0]);
  EXPECT_EQ(mgr.curCamOrgPos, Vec3(1, 0, 0));
  EXPECT_EQ(mgr.originCamDur, 0.7f);
  ASSERT_TRUE(mgr.sceneCamera);
  main.setFieldOfView(33);
  world.step();
  EXPECT_EQ(mgr.sceneCamera->fieldOfView(), 33);
}

TEST_F(CameraTest, CurrentCameraIsTheFirstThatExists) {
  makeMainCamera();
  auto host = world.createObject("VCams");
  for (const char* name : {"MainCam0", "MainCam1"}) {
    auto o = world.createObject(name);
    o->transform().setParent(&host->transform());
    o->transform().setPosition({name[7] == '1' ? 7.0f : 0.0f, 0, 0});
    if (name[7] == '1') o->addComponent<rig::VirtualShot>();
  }
  auto& mgr = host->addComponent<VirtualCameraMgr>();
  ASSERT_EQ(mgr.vCameras.size(), 2u);
  EXPECT_EQ(mgr.CurCamera, mgr.vCameras[1]);
  EXPECT_EQ(mgr.curCamOrgPos, Vec3(7, 0, 0));
  mgr.ChangeCamera(0);  // an empty slot: nothing to raise
  EXPECT_EQ(mgr.CurCamera, mgr.vCameras[1]);
  EXPECT_EQ(mgr.vCameras[1]->priority, 10);
}

TEST_F(CameraTest, MissingSceneCameraIsLogged) {
  makeMainCamera(false);
  makeManager();
  EXPECT_TRUE(log.contains(VirtualCameraMgr::kNoSceneCamera));
}

TEST_F(CameraTest, ChangeCameraSetsPrioritiesOrOnlyRestoresTheBlendTime) {
  makeMainCamera();
  auto& mgr = makeManager();
  auto prio = [&] {
    std::vector<int> out{mgr.playerCamera->priority};
    for (auto& c : mgr.vCameras) out.push_back(c ? c->priority : -1);
    return out;
  };
  const std::vector<int> initial = prio();
  struct Case {
    int index;
    bool changes;
  } cases[] = {{-1, false}, {3, false}, {2, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.index);
    mgr.SetCameraEase(5);
    mgr.ChangeCamera(c.index);
    EXPECT_EQ(mgr.vCameraBrain->defaultBlendTime, 0.7f);
    if (!c.changes) {
      EXPECT_EQ(prio(), initial);
    }
  }
  EXPECT_EQ(prio(), (std::vector<int>{1, 10, -1, 50}));
  EXPECT_EQ(mgr.CurCamera, mgr.vCameras[2]);
  EXPECT_EQ(mgr.curCamOrgPos, Vec3(3, 0, 0));
  world.step();
  EXPECT_EQ(mgr.vCameraBrain->liveShot(), mgr.vCameras[2].get());
  // SetCameraEase after the change is what the next blend reads.
  mgr.SetCameraEase(0.25f);
  auto lookAt = world.createObject("target");
  mgr.ChangeToPlayerCamera(&lookAt->transform(), &lookAt->transform());
  EXPECT_EQ(mgr.vCameraBrain->defaultBlendTime, 0.7f);
  EXPECT_EQ(mgr.playerCamera->priority, 100);
  EXPECT_EQ(mgr.playerCamera->lookAt.get(), &lookAt->transform());
  EXPECT_EQ(mgr.CurCamera, mgr.vCameras[2]);  // kept
  world.step();
  EXPECT_EQ(mgr.vCameraBrain->liveShot(), mgr.playerCamera.get());
  EXPECT_EQ(mgr.vCameraBrain->lastBlendTime(), 0.7f);
}

TEST_F(CameraTest, CamEftStaysUntilOneSecondAfterTheLastPlay) {
  makeMainCamera();
  auto& mgr = makeManager();
  auto eft = world.createObject("eft");
  eft->setActive(false);
  mgr.CamEft = eft;
  mgr.PlayCamEft();
  EXPECT_TRUE(eft->activeSelf());
  world.stepFor(0.5);
  mgr.PlayCamEft();
  world.stepFor(0.9);
  EXPECT_TRUE(eft->activeSelf());
  world.stepFor(0.2);
  EXPECT_FALSE(eft->activeSelf());
  EXPECT_EQ(mgr.camEftId, 0);
}

TEST_F(CameraTest, CullingOffOffOnRestoresTheFirstSavedMasks) {
  auto& main = makeMainCamera();
  auto& mgr = makeManager();
  mgr.ToggleCameraCulling(true);  // nothing saved: nothing changes
  EXPECT_EQ(main.cullingMask, 0x0F);
  mgr.ToggleCameraCulling(false);
  mgr.ToggleCameraCulling(false);
  EXPECT_EQ(main.cullingMask, 0);
  EXPECT_EQ(mgr.sceneCamera->cullingMask, 0);
  mgr.ToggleCameraCulling(true);
  EXPECT_EQ(main.cullingMask, 0x0F);
  EXPECT_EQ(mgr.sceneCamera->cullingMask, 0xF0);
}

TEST_F(CameraTest, ShakeAcrossACameraChangeRestoresTheShakenCamera) {
  makeMainCamera();
  auto& ui = makeUiCamera();
  auto& mgr = makeManager();
  world.step();  // start: uiOrgPos
  EXPECT_EQ(mgr.uiOrgPos, Vec3(0, 0, -10));
  auto first = mgr.CurCamera;
  mgr.Shake(0.5f, 1, 20, 90);
  world.stepFor(0.1);
  EXPECT_NE(first->transform().position(), Vec3(1, 0, 0));
  mgr.ChangeCamera(2);
  world.stepFor(0.5);  // the shake completes on the camera it shook
  expectNear(first->transform().position(), {1, 0, 0});
  expectNear(mgr.vCameras[2]->transform().position(), {3, 0, 0});
  expectNear(ui.transform().position(), {0, 0, -10});

  // Cut off by the next shake, after a change of camera: neither camera keeps a displacement.
  mgr.ChangeCamera(0);
  mgr.Shake(0.5f, 1, 20, 90);
  world.stepFor(0.1);
  mgr.ChangeCamera(2);
  mgr.Shake(0.3f, 1, 20, 90);
  world.stepFor(0.1);
  expectNear(first->transform().position(), {1, 0, 0});
  world.stepFor(0.3);
  expectNear(mgr.vCameras[2]->transform().position(), {3, 0, 0});
  expectNear(ui.transform().position(), {0, 0, -10});
}

TEST_F(CameraTest, ShakeWithoutCurrentCameraStillReturnsTheUiCamera) {
  makeMainCamera();
  auto& ui = makeUiCamera();
  auto& mgr = makeManager(false);
  world.step();
  EXPECT_FALSE(mgr.CurCamera);
  mgr.Shake();
  world.stepFor(0.1);
  world.stepFor(0.3);
  expectNear(ui.transform().position(), {0, 0, -10});
  EXPECT_FALSE(mgr.tween);
}

TEST_F(CameraTest, StageViewFramesTheStageInFloatingPoint) {
  auto view = world.createObject("stageView");
  auto& cam = view->addComponent<engine::Camera>();
  cam.orthographic = true;
  view->addComponent<StageCameraView>();
  auto& ui = makeUiCamera();
  engine::Screen::setSize(1920, 1080);
  StageCameraView::Apply();
  Vec3 p = cam.transform().localPosition();
  EXPECT_FLOAT_EQ(p.x, 8.88f);
  EXPECT_FLOAT_EQ(p.y, -5);
  EXPECT_NEAR(p.z, -5 / std::tan(std::numbers::pi / 6), 1e-4);
  EXPECT_FALSE(cam.orthographic);
  StageCameraView::ChangeCamera(true);
  EXPECT_FALSE(cam.enabled());
  EXPECT_TRUE(ui.enabled());
  StageCameraView::ChangeCamera(false);
  EXPECT_TRUE(cam.enabled());
  EXPECT_FALSE(ui.enabled());

  cam.transform().setLocalPosition({1, 2, 3});
  engine::Screen::setSize(1920, 0);
  StageCameraView::Apply();
  EXPECT_EQ(cam.transform().localPosition(), Vec3(1, 2, 3));
  engine::Screen::setSize(1920, 1080);
  // The camera keeps its field of view inside (0, 180).
  cam.setFieldOfView(0);
  StageCameraView::Apply();
  EXPECT_TRUE(std::isfinite(cam.transform().localPosition().z));
}

TEST_F(CameraTest, FreeLookStaysInsideTheDeadZoneAcrossTheSeam) {
  struct Case {
    float origin, value, expected;
  } cases[] = {
      {350, 340, 340}, {350, 10, 10},   {350, 100, 20},  {350, 200, 320}, {350, -30, 330},
      {10, 350, 350},  {10, 60, 40},    {10, 300, 340},  {10, -5, 355},   {100, 150, 130},
      {100, 20, 70},   {100, -100, 130},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.origin << " " << c.value);
    ClampFreeLookX clamp;
    clamp.originVal = c.origin;
    EXPECT_FLOAT_EQ(clamp.clampAxis(c.value), c.expected);
  }
  auto o = world.createObject("freeLook");
  auto& orbit = o->addComponent<rig::OrbitShot>();
  orbit.setXAxisValue(-10);  // origin 350
  auto& clamp = o->addComponent<ClampFreeLookX>();
  world.step();
  EXPECT_FLOAT_EQ(clamp.originVal, 350);
  orbit.setXAxisValue(100);
  world.step();
  EXPECT_FLOAT_EQ(orbit.xAxisValue(), 20);
  orbit.setXAxisValue(190);  // wraps to -170, i.e. 190
  EXPECT_FLOAT_EQ(orbit.xAxisValue(), -170);
  world.step();
  EXPECT_FLOAT_EQ(orbit.xAxisValue(), -40);  // 320
}

TEST_F(CameraTest, MirrorFlipsTheProjectionAndCullingOnlyWhileRendering) {
  auto o = world.createObject("mirror");
  auto& cam = o->addComponent<engine::Camera>();
  auto& mirror = o->addComponent<MirrorCamera>();
  mirror.flipHorizontal = true;
  engine::Mat4 plain = cam.projectionMatrix();
  struct Probe final : engine::Component, engine::CameraRenderHooks {
    bool seen = false;
    void onPreRender() override { seen = engine::Camera::invertCulling; }
  };
  auto& probe = o->addComponent<Probe>();
  cam.render();
  EXPECT_TRUE(probe.seen);
  EXPECT_FALSE(engine::Camera::invertCulling);
  EXPECT_FLOAT_EQ(cam.projectionMatrix().at(0, 0), -plain.at(0, 0));
  cam.render();  // reset first: flipped once, not twice
  EXPECT_FLOAT_EQ(cam.projectionMatrix().at(0, 0), -plain.at(0, 0));
}

class MainCityTest : public CameraTest {
 protected:
  MainCityTest() {
    makeMainCamera().setFieldOfView(30);
    cam = world.createObject("cityCam");
    ctrl = &cam->addComponent<MainCityCamCtrl>();
    holder = world.createObject("touch");
  }
  engine::Ref<engine::SceneObject> cam;
  MainCityCamCtrl* ctrl;
  engine::Ref<engine::SceneObject> holder;

  std::shared_ptr<ui::Gesture> gesture(ui::GestureKind kind) {
    for (auto& g : ui::Gesture::on(*holder))
      if (g->kind() == kind) return g;
    return nullptr;
  }
};

TEST_F(MainCityTest, PinchStopsAtTheFieldOfViewBoundsAndSetsAtOnceFromThe11thEvent) {
  ctrl->SetTouchHolder(holder);
  auto pinch = gesture(ui::GestureKind::Pinch);
  ASSERT_TRUE(pinch);
  struct Case {
    float delta;
    float y, pitch;
  } cases[] = {{100, 11, 18}, {-100, 17, 38}, {0, 17 - 6 * 0.5f, 28}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.delta);
    pinch->fire({c.delta, 0});
    world.stepFor(0.35);
    EXPECT_NEAR(cam->transform().localPosition().y, c.y, 1e-3f);
    EXPECT_NEAR(cam->transform().localEulerAngles().x, c.pitch, 1e-2f);
    EXPECT_EQ(engine::Camera::main()->fieldOfView(), 30);  // kept: not written
  }
  for (int i = ctrl->pinchedTime(); i < 10; ++i) pinch->fire({100, 0});
  EXPECT_EQ(ctrl->pinchedTime(), 10);
  pinch->fire({-100, 0});  // the 11th: at once
  EXPECT_NEAR(cam->transform().localPosition().y, 17, 1e-3f);
  world.stepFor(0.5);
  EXPECT_NEAR(cam->transform().localPosition().y, 17, 1e-3f);  // no tween pulls it back
}

TEST_F(MainCityTest, TemplatesNameTheVirtualCameraInsideTheCopy) {
  MainCityCamCtrl::RegisterComponentType();
  auto json = engine::JsonNode::parse(R"({"name":"city","components":[{"type":"MainCityCamCtrl",
      "fields":{"vCam":"dolly","initPosY":20}}],"children":[{"name":"dolly"}]})");
  ASSERT_TRUE(json);
  engine::TemplateNode node;
  ASSERT_TRUE(engine::TemplateNode::FromJson(*json, node));
  auto city = engine::instantiate(engine::SceneTemplate("city", json->dump(), node));
  auto* c = city->getComponent<MainCityCamCtrl>();
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(c->initPosY, 20);
  ASSERT_TRUE(c->vCam);
  auto cart = world.createObject("cart");
  cart->transform().setParent(&c->vCam->transform());
  cart->addComponent<rig::PathCart>().m_Position = 3;
  c->SetTouchHolder(holder);
  EXPECT_FALSE(c->vCam->activeSelf());
  c->PlayCameraAni(true);
  EXPECT_TRUE(c->vCam->activeSelf());
  EXPECT_EQ(cart->getComponent<rig::PathCart>()->m_Position, 0);
  engine::ComponentTypes::remove("MainCityCamCtrl");
}

TEST_F(MainCityTest, SwipePansInsideTheCircleAndASecondHolderReplacesTheGestures) {
  ctrl->easeMove = 1;
  ctrl->maxDragDeltaDistance = 5;
  ctrl->SetTouchHolder(holder);
  auto first = gesture(ui::GestureKind::Swipe);
  ctrl->SetTouchHolder(holder);
  EXPECT_TRUE(first->disposed());
  EXPECT_EQ(ui::Gesture::on(*holder).size(), 2u);
  auto swipe = gesture(ui::GestureKind::Swipe);
  swipe->fire({0, 2});  // forward 2
  expectNear(cam->transform().position(), {0, 0, 2});
  swipe->fire({-1, 0});  // right 1 (dx is subtracted)
  expectNear(cam->transform().position(), {1, 0, 2});
  swipe->fire({0, 10});  // too far: refused
  expectNear(cam->transform().position(), {1, 0, 2});

  ctrl->SetTouchHolder(nullptr);
  EXPECT_TRUE(ui::Gesture::on(*holder).empty());
}

TEST_F(MainCityTest, RotationTurnsAboutThePivotAndGesturesEndWithTheController) {
  ctrl->SetTouchHolder(holder);
  auto twist = ui::Gesture::attach(ui::GestureKind::Twist, *holder);
  ctrl->attachRotation(twist);
  ctrl->easeRotaion = 1;
  ctrl->rotateRadiua = 10;
  twist->fire({90, 0});
  expectNear(cam->transform().position(), {-10, 0, 10}, 1e-3f);
  expectNear(cam->transform().forward(), Vec3::right(), 1e-3f);
  auto swipe = gesture(ui::GestureKind::Swipe);
  engine::destroy(cam);
  world.step();
  EXPECT_TRUE(swipe->disposed());
  EXPECT_TRUE(twist->disposed());
  swipe->fire({1, 1});  // nothing left to move
}

}  // namespace
}  // namespace harbor
