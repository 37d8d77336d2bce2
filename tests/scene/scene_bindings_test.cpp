// Scripts reach the scene components: paths and their waypoints, the camera manager, the stage
// camera view, the spawner manager and the waypoint registry.

#include "scene/scene_bindings.h"

#include <string>

#include <gtest/gtest.h>

#include "platform/engine/camera.h"
#include "platform/rig/camera_rig.h"
#include "platform/script/domain.h"
#include "platform/script/stack.h"
#include "platform/engine/console_log.h"
#include "platform/engine/render_targets.h"
#include "scene/camera_effects.h"
#include "scene/effects.h"
#include "scene/entities_observer.h"
#include "scene/game_move_path.h"
#include "resources/res_manager_bindings.h"
#include "scene/scene_hooks.h"
#include "scene/spawner_manager.h"
#include "scene/virtual_camera_mgr.h"
#include "scene/way_point_mgr.h"
#include "support/rescache_fixture.h"

namespace harbor {
namespace {

// Each test hands C++ objects to Lua as globals, runs a chunk and checks the outcome on both
// sides: the objects the script changed, and the globals it left behind. Scripts therefore keep
// their results in variables without "local", since global() could not find them otherwise. The
// domain is a member of the fixture while the world belongs to a base class, so the Lua state is
// destroyed before the world whose objects it refers to.
class SceneBindingsTest : public ::testing::Test, public testing::ResCacheWorld {
 protected:
  // Only the scene types are bound here. Tests that pass scene objects or assets to a script call
  // bindResourceCache as well, before running it.
  SceneBindingsTest() { bindScene(domain); }
  bool run(const std::string& code) { return domain.run(code, "test"); }
  template <class T>
  void setGlobal(const char* name, T* object) {
    // The script receives an engine::Ref and does not own the object. lua_setglobal takes the
    // pushed value off again, so the stack is as deep as before.
    script::Stack<engine::Ref<T>>::push(domain.state(), engine::Ref<T>(object));
    lua_setglobal(domain.state(), name);
  }
  template <class T>
  T global(const char* name) {
    // Pushes one value and the pop below removes it, so calls can be repeated without the stack
    // growing.
    lua_getglobal(domain.state(), name);
    T v = script::Stack<T>::check(domain.state(), -1);
    lua_pop(domain.state(), 1);
    return v;
  }
  script::Domain domain;
};

TEST_F(SceneBindingsTest, ScriptsEvaluatePathsAndReplaceTheirWaypoints) {
  auto o = world.createObject("path");
  auto& path = o->addComponent<GameMovePath>();
  for (float x : {0.0f, 1.0f, 2.0f}) path.m_Waypoints.push_back(GameMoveWaypoint::FromVector4({x, 0, 0, 0}));
  // Measured once before the script runs, so that the path has already worked with the old
  // waypoints when they are replaced by the same number of new ones.
  path.PathLength();
  setGlobal("path", &path);
  ASSERT_TRUE(run(R"(
    local V = engine.Vec3
    local p = path:EvaluatePosition(0.5)
    before = p.x
    local list = path.m_Waypoints
    count = #list
    zone = list[1].zoneId
    path.m_Waypoints = { host.GameWaypoint.new(V.new(0, 0, 0)), host.GameWaypoint.new(V.new(1, 4, 0), nil, 7),
                         host.GameWaypoint.new(V.new(2, 0, 0)) }
    after = path:EvaluatePosition(1).y
    mid = path:EvaluatePosition(0.5).y
  )"));
  EXPECT_FLOAT_EQ(global<float>("before"), 0.5f);
  // Lua lists count from 1: list[1] in the script is m_Waypoints[0] here, and the waypoint with
  // zone 7, second in the script's list, is m_Waypoints[1].
  EXPECT_EQ(global<int>("count"), 3);
  EXPECT_EQ(global<int>("zone"), 0);
  EXPECT_FLOAT_EQ(global<float>("after"), 4);
  // A straight line from y 0 to y 4 would give exactly 2 half-way, so only a curve bent by the new
  // points lies above it.
  EXPECT_GT(global<float>("mid"), 2);  // the curve was rebuilt although the count stayed
  EXPECT_EQ(path.m_Waypoints[1].zoneId, 7);
}

TEST_F(SceneBindingsTest, ScriptsDriveTheCameraManagerAndReadTheSpawnRegistries) {
  auto main = world.createObject("main");
  main->setTag(engine::Camera::kMainTag);
  main->addComponent<engine::Camera>().cullingMask = 3;
  main->addComponent<rig::CameraBrain>();
  auto host = world.createObject("VCams");
  // The shots are put below the host before the manager is added, so they are already there when
  // it is set up.
  for (const char* name : {"MainCam0", "MainCam1"}) {
    auto c = world.createObject(name);
    c->transform().setParent(&host->transform());
    c->addComponent<rig::VirtualShot>();
  }
  host->addComponent<VirtualCameraMgr>();
  auto spawners = world.createObject("spawners");
  spawners->addComponent<SpawnerManager>();
  auto& registry = spawners->addComponent<WayPointMgr>();
  auto a = world.createObject("a"), b = world.createObject("b");
  registry.playerPoint.wayPoints = {&a->transform(), &b->transform()};
  // Several of these calls have no check of their own; they pass when they raise no script error,
  // which would make run return false. That covers Shake with and without arguments and
  // ChangeToPlayerCamera with nil for both.
  ASSERT_TRUE(run(R"(
    local mgr = host.VirtualCameraMgr.Singleton
    mgr:SetCameraEase(3)
    mgr:ChangeCamera(1)
    priority = mgr:GetCurCamera().priority
    mgr:ToggleCameraCulling(false)
    mgr:Shake()
    mgr:Shake(0.1, 0.5, 10, 20)
    mgr:PlayCamEft()
    mgr:ChangeToPlayerCamera(nil, nil)
    host.StageCameraView.ChangeCamera(true)
    hasSpawner = host.SpawnerManager.Singleton ~= nil
    second = host.WayPointMgr.Singleton.playerPoint.wayPoints[2].name
  )"));
  EXPECT_EQ(global<int>("priority"), 50);
  // The mask started at 3, so 0 shows that ToggleCameraCulling(false) took effect and that none of
  // the later calls undid it.
  EXPECT_EQ(engine::Camera::main()->cullingMask, 0);
  EXPECT_TRUE(global<bool>("hasSpawner"));
  EXPECT_EQ(global<std::string>("second"), "b");
}

TEST_F(SceneBindingsTest, ScriptsTweenTransformsAndHearTheCompletion) {
  auto o = world.createObject("mover");
  setGlobal("mover", &o->transform());
  // The killed move aims at (9, 9, 9) and would pull the object off the path if it went on. The
  // last call passes nil as its target inside pcall, so its error ends up in ok instead of ending
  // the chunk.
  ASSERT_TRUE(run(R"(
    done = false
    local t = engine.Tween.Path(mover, { engine.Vec3.new(2, 0, 0), engine.Vec3.new(2, 2, 0) }, 1)
    t:OnComplete(function() done = true end)
    killed = engine.Tween.Move(mover, engine.Vec3.new(9, 9, 9), 5)
    killed:Kill()
    ok = pcall(engine.Tween.Move, nil, engine.Vec3.new(0, 0, 0), 1)
  )")) << ::testing::PrintToString(log.texts(engine::LogType::Error));
  // The path takes 1 second, so 1.1 carries it past its end and lets the completion function run.
  world.stepFor(1.1);
  EXPECT_TRUE(global<bool>("done"));
  EXPECT_FALSE(global<bool>("ok"));
  EXPECT_EQ(o->transform().position(), engine::Vec3(2, 2, 0));
}

TEST_F(SceneBindingsTest, ScriptsEditTransformsLayersAndTheEntityMirror) {
  bindResourceCache(domain);  // scene objects
  auto parent = world.createObject("parent");
  parent->transform().setPosition({0, 5, 0});
  auto o = world.createObject("o");
  o->transform().setParent(&parent->transform());
  o->transform().setLocalPosition({1, 1, 1});
  auto child = world.createObject("child");
  child->transform().setParent(&o->transform());
  child->setActive(false);
  setGlobal("t", &o->transform());
  setGlobal("go", o.get());
  ASSERT_TRUE(run(R"(
    local TE = host.TransformExtension
    TE.setY(t, 2)
    TE.setRotationY(t, 90)
    TE.setScaleXYZ(t, 1, 2, 3)
    host.GameObjectExtension.setLayer(go, 7)
    y = t.position.y
    host.GameObjectExtension.setLayer(go, "UI")
    local E = Vesk.Editor.EntitiesObserver
    E.AddEntity("hero", 100, 3, 42)
    E.AddLog(42, "hit")
  )"));
  // The parent is at y 5, so the object stood at 6 in the world before. Reading 2 here means setY
  // sets the world height; the local y is then -3.
  EXPECT_FLOAT_EQ(global<float>("y"), 2);
  EXPECT_NEAR(o->transform().eulerAngles().y, 90, 1e-3f);
  EXPECT_EQ(o->transform().localScale(), engine::Vec3(1, 2, 3));
  // The child is inactive and still receives the layer. The name "UI" gives 5 and replaces the 7
  // set by number before it.
  EXPECT_EQ(child->layer(), 5);
  // The entity is looked up by 42, the last argument of AddEntity and the first of AddLog.
  EXPECT_EQ(Vesk::Editor::EntitiesObserver::GetEntity(42)->logList, std::vector<std::string>{"hit"});
  ASSERT_TRUE(run("host.TransformExtension.resetLocal(t)"));
  // Only the local position is cleared; in the world the object is back at its parent, at y 5.
  EXPECT_EQ(o->transform().localPosition(), engine::Vec3(0, 0, 0));
}

TEST_F(SceneBindingsTest, ScriptCallbacksOfLoadWrapperRunInsideItsGuard) {
  engine::LogCapture log;
  ASSERT_TRUE(run(R"(
    host.LoadWrapper.WrapperAwakeAction = function(t, kind, param) woke = t.name .. ":" .. kind .. ":" .. param end
    host.LoadWrapper.WrapperDesroyAction = function(t, kind, param) error("no way") end
  )"));
  auto o = world.createObject("role");
  auto& wrapper = o->addComponent<LoadWrapper>();
  wrapper.wrapperType = MonoType::Sound;
  wrapper.param = "bgm";
  world.step();
  // The enum reaches the script as a number, 4 for MonoType::Sound.
  EXPECT_EQ(global<std::string>("woke"), "role:4:bgm");
  engine::destroy(o);
  world.step();
  // The error raised in the script's destroy function is caught and logged, so destroying the
  // object still completes.
  EXPECT_TRUE(log.contains("no way"));
  // The actions are static and hold functions of this test's Lua state. Left set, they would
  // outlive that state and be called for the next wrapper.
  LoadWrapper::WrapperAwakeAction = nullptr;
  LoadWrapper::WrapperDesroyAction = nullptr;
}

TEST_F(SceneBindingsTest, ScriptsDriveEffectsWithAnEaseNumber) {
  engine::RenderCaps::imageEffectsSupported = true;
  auto view = world.createObject("view");
  auto& camera = view->addComponent<engine::Camera>();
  auto& wipe = view->addComponent<CameraFilterPack_TV_WideScreenCircle>();
  auto& fx = view->addComponent<BaseEffectMono>();
  auto& shadow = view->addComponent<ProjectorShadow>();
  auto& projector = world.createObject("projector")->addComponent<engine::ImageProjector>();
  world.step();
  setGlobal("wipe", &wipe);
  setGlobal("fx", &fx);
  setGlobal("shadow", &shadow);
  setGlobal("camera", &camera);
  setGlobal("projector", &projector);
  // Eases are given as numbers, and one out of range raises an error. The pcall keeps that from
  // ending the chunk, and the check on tweenEase below shows that the earlier value stays.
  ASSERT_TRUE(run(R"(
    wipe.tweenEase = 0
    wipe.TweenTime = 0.5
    started = wipe:FadeIn()
    badEase = pcall(function() wipe.tweenEase = 99 end)
    fx.RecycleDelay = -1
    shadow.shadowCamera = camera
    shadow.projector = projector
    projector.material:SetFloat("_Power", 2)
  )"));
  EXPECT_TRUE(global<bool>("started"));
  EXPECT_FALSE(global<bool>("badEase"));
  EXPECT_EQ(wipe.tweenEase, tween::Ease::Linear);
  EXPECT_EQ(fx.RecycleDelay, -1);
  EXPECT_EQ(shadow.shadowCamera.get(), &camera);
  // What the script reaches as projector.material is the member called surface here.
  EXPECT_EQ(projector.surface->getFloat("_Power"), 2);
  // Half of the TweenTime of 0.5. With a linear ease the size is then half of 0.555, about 0.28.
  world.stepFor(0.25);
  EXPECT_NEAR(wipe.Size, 0.555f / 2, 0.02f);  // linear, half-way
}

TEST_F(SceneBindingsTest, ScriptsKeepTheirDataOnAHook) {
  bindResourceCache(domain);  // assets
  auto o = world.createObject("hooked");
  auto& hook = o->addComponent<MonoBehaviourHook>();
  hook.original = std::make_shared<engine::TextAsset>(engine::AssetType::Text, "cfg", "a=1");
  setGlobal("hook", &hook);
  ASSERT_TRUE(run(R"(
    text = hook.original.text
    hook.extraData = { hp = 7 }
    hp = hook.extraData.hp
    hook.original = nil
  )"));
  EXPECT_EQ(global<std::string>("text"), "a=1");
  EXPECT_EQ(global<int>("hp"), 7);
  // Reading hp back in the script shows that the table survives the trip through extraData; here
  // it is only known that a value is held.
  EXPECT_TRUE(hook.extraData.has_value());
  EXPECT_FALSE(hook.original);
  hook.extraData = 5;  // a host value is not a script value
  ASSERT_TRUE(run("isNil = hook.extraData == nil"));
  EXPECT_TRUE(global<bool>("isNil"));
}

}  // namespace
}  // namespace harbor
