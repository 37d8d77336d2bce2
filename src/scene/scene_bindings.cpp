/*
 * Builds the script-side view of the scene code: bindScene() runs one function per subject, and
 * each registers types, members and argument names in the given script domain. Most entries are
 * small lambdas that convert arguments, fill in defaults and forward to the host object, so little
 * state lives here. Getters that return lists hand out copies, which scripts change by assigning a
 * whole new list. GetOrAddComponent and the Vesk.Editor table are set up directly on the Lua
 * stack, after the classes they belong to have been bound.
 */
#include "scene/scene_bindings.h"

#include <any>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include <lua.hpp>

#include "platform/engine/camera.h"
#include "platform/engine/clip_player.h"
#include "platform/engine/sound_player.h"
#include "platform/timeline/sequence.h"
#include "platform/tween/tween.h"
#include "platform/engine/transform.h"
#include "platform/rig/camera_rig.h"
#include "platform/script/binding.h"
#include "platform/script/delegate.h"
#include "platform/script/stack.h"
#include "platform/engine/render_data.h"
#include "platform/engine/render_targets.h"
#include "scene/camera_effects.h"
#include "scene/effects.h"
#include "scene/entities_observer.h"
#include "scene/game_move_path.h"
#include "scene/scene_extensions.h"
#include "scene/scene_hooks.h"
#include "scene/spawner_manager.h"
#include "scene/stage_camera_view.h"
#include "scene/virtual_camera_mgr.h"
#include "scene/way_point_mgr.h"

namespace harbor {
namespace {

using engine::Rotation;
using engine::Transform;
using engine::Vec3;

void bindValues(script::Domain& domain) {
  // Components are read-only, so a script moves something by building a new vector and assigning
  // it whole, for example to Transform.position. __mul is registered twice because Lua passes the
  // operands in written order: v * 2 arrives as vector and number, 2 * v as number and vector.
  script::bindValue<Vec3>(domain, "engine.Vec3")
      .staticMethod("new", [](float x, float y, float z) { return Vec3{x, y, z}; }, {"x", "y", "z"})
      .readonlyField("x", &Vec3::x)
      .readonlyField("y", &Vec3::y)
      .readonlyField("z", &Vec3::z)
      .property("magnitude", [](const Vec3& v) { return v.magnitude(); })
      .metamethod("__add", [](const Vec3& a, const Vec3& b) { return a + b; })
      .metamethod("__sub", [](const Vec3& a, const Vec3& b) { return a - b; })
      .metamethod("__mul", [](const Vec3& a, float s) { return a * s; })
      .metamethod("__mul", [](float s, const Vec3& a) { return a * s; })
      .metamethod("__eq", [](const Vec3& a, const Vec3& b) { return a == b; })
      .metamethod("__tostring", [](const Vec3& v) {
        // std::to_string prints six decimals, so (1, 2.5, -3) reads "(1.000000, 2.500000,
        // -3.000000)".
        return "(" + std::to_string(v.x) + ", " + std::to_string(v.y) + ", " + std::to_string(v.z) + ")";
      });
  // The right operand picks the overload: a rotation is combined with the left one, a vector is
  // turned by it. A vector therefore has to stand on the right of the product.
  script::bindValue<Rotation>(domain, "engine.Rotation")
      .staticMethod("Euler", [](float x, float y, float z) { return Rotation::euler(x, y, z); }, {"x", "y", "z"})
      .property("eulerAngles", [](const Rotation& r) { return r.eulerAngles(); })
      .metamethod("__mul", [](const Rotation& a, const Rotation& b) { return a * b; })
      .metamethod("__mul", [](const Rotation& a, const Vec3& v) { return a * v; });
}

void bindEngine(script::Domain& domain) {
  // Properties with one lambda are read-only here: forward follows from the rotation, and name is
  // read from the owning object. The others go through the setters of Transform, so whatever work
  // those do also happens for script writes.
  script::bindClass<Transform>(domain, "engine.Transform")
      .property("position", [](const Transform& t) { return t.position(); },
                [](Transform& t, const Vec3& p) { t.setPosition(p); })
      .property("localPosition", [](const Transform& t) { return t.localPosition(); },
                [](Transform& t, const Vec3& p) { t.setLocalPosition(p); })
      .property("rotation", [](const Transform& t) { return t.rotation(); },
                [](Transform& t, const Rotation& r) { t.setRotation(r); })
      .property("localRotation", [](const Transform& t) { return t.localRotation(); },
                [](Transform& t, const Rotation& r) { t.setLocalRotation(r); })
      .property("localScale", [](const Transform& t) { return t.localScale(); },
                [](Transform& t, const Vec3& s) { t.setLocalScale(s); })
      .property("forward", [](const Transform& t) { return t.forward(); })
      .property("name", [](const Transform& t) { return t.sceneObject().name(); });
  // cullingMask is bound as a plain field and written directly, while fieldOfView and enabled pass
  // through the camera's setters.
  script::bindClass<engine::Camera>(domain, "engine.Camera")
      .property("fieldOfView", [](const engine::Camera& c) { return c.fieldOfView(); },
                [](engine::Camera& c, float fov) { c.setFieldOfView(fov); })
      .field("cullingMask", &engine::Camera::cullingMask)
      .property("enabled", [](const engine::Camera& c) { return c.enabled(); },
                [](engine::Camera& c, bool on) { c.setEnabled(on); });
  // The transform is handed out as a Ref, so a script that keeps it longer than the shot holds
  // something that can be tested for being gone, not a bare address.
  script::bindClass<rig::VirtualShot>(domain, "engine.VirtualShot")
      .field("priority", &rig::VirtualShot::priority)
      .property("transform", [](const rig::VirtualShot& s) { return engine::Ref<Transform>(&s.transform()); });
}

// The stand-ins' platform rows: tweens, the rig's shots and cart, audio, animation, timeline.
void bindPlatform(script::Domain& domain) {
  using tween::Tween;
  using tween::TweenRef;
  using TransformRef = engine::Ref<Transform>;
  // Turns a Ref argument into a reference for the tween functions. It runs while their arguments
  // are being built, so for an empty Ref the exception comes before any tween is created.
  auto need = [](const TransformRef& t) -> Transform& {
    if (!t) throw std::invalid_argument("the transform is gone");
    return *t;
  };
  // The static methods start a tween and return it, so a script can go on to set an ease, add a
  // completion callback or kill it. Kill without an argument passes false, so the tween is not
  // asked to complete.
  script::bindClass<Tween>(domain, "engine.Tween")
      .staticMethod("Move", [need](TransformRef t, const Vec3& end, float d) { return tween::moveTo(need(t), end, d); },
                    {"target", "endValue", "duration"})
      .staticMethod("LocalMove",
                    [need](TransformRef t, const Vec3& end, float d) { return tween::localMoveTo(need(t), end, d); },
                    {"target", "endValue", "duration"})
      .staticMethod("LocalRotate",
                    [need](TransformRef t, const Vec3& end, float d) { return tween::localRotateTo(need(t), end, d); },
                    {"target", "endValue", "duration"})
      .staticMethod("ShakePosition",
                    [need](TransformRef t, float d, float strength, std::optional<int> vibrato,
                           std::optional<float> randomness, std::optional<bool> fadeOut) {
                      // One strength serves all three axes, and omitted options get their defaults
                      // here: ShakePosition(t, 0.5, 2) calls shakePosition with {2, 2, 2}, vibrato
                      // 10, randomness 90 and fade-out on.
                      return tween::shakePosition(need(t), d, {strength, strength, strength}, vibrato.value_or(10),
                                                  randomness.value_or(90), fadeOut.value_or(true));
                    },
                    {"target", "duration", "strength", "vibrato", "randomness", "fadeOut"})
      .staticMethod("Path",
                    [need](TransformRef t, std::vector<Vec3> points, float d) {
                      // The points were converted into a vector owned by this call, so they can be
                      // moved on without a second copy. The final 10 is fixed; scripts have no
                      // argument for it.
                      return tween::pathTo(need(t), std::move(points), d, 10);
                    },
                    {"target", "path", "duration"})
      .method("Kill", [](Tween& t, std::optional<bool> complete) { t.kill(complete.value_or(false)); }, {"complete"})
      .method("OnComplete", [](Tween& t, std::function<void()> cb) { t.onComplete(std::move(cb)); }, {"action"})
      .method("SetEase", [](Tween& t, int ease) { t.setEase(static_cast<tween::Ease>(ease)); }, {"ease"})
      .property("isActive", [](const Tween& t) { return t.isActive(); });
  script::bindClass<rig::PathCart>(domain, "engine.PathCart").field("m_Position", &rig::PathCart::m_Position);
  // Naming VirtualShot as the base gives scripts priority and transform on an orbit shot too. That
  // base is bound in bindEngine(), which bindScene() runs earlier.
  script::bindClass<rig::OrbitShot, rig::VirtualShot>(domain, "engine.OrbitShot")
      .property("xAxisValue", [](const rig::OrbitShot& o) { return o.xAxisValue(); },
                [](rig::OrbitShot& o, float v) { o.setXAxisValue(v); });
  // loop is a plain field that can be set before or after Play; isPlaying is read from the player
  // at each access and cannot be assigned.
  script::bindClass<engine::SoundPlayer>(domain, "engine.SoundPlayer")
      .field("loop", &engine::SoundPlayer::loop)
      .method("Play", [](engine::SoundPlayer& p) { p.play(); })
      .method("Stop", [](engine::SoundPlayer& p) { p.stop(); })
      .property("isPlaying", [](const engine::SoundPlayer& p) { return p.isPlaying(); });
  script::bindClass<engine::ClipPlayer>(domain, "engine.ClipPlayer")
      .method("Play", [](engine::ClipPlayer& p, std::string clip) { p.play(clip); }, {"clip"})
      .method("CrossFade", [](engine::ClipPlayer& p, std::string clip, float fade) { p.crossFade(clip, fade); },
              {"clip", "fadeTime"});
  // time can be read but not set, so scripts can follow a sequence but not jump within it through
  // this binding.
  script::bindClass<timeline::SequencePlayer>(domain, "engine.SequencePlayer")
      .method("Play", [](timeline::SequencePlayer& p) { p.play(); })
      .method("Stop", [](timeline::SequencePlayer& p) { p.stop(); })
      .property("time", [](const timeline::SequencePlayer& p) { return p.time(); });
}

void bindPaths(script::Domain& domain) {
  // Waypoints are values with read-only fields: to alter one, a script creates another and assigns
  // the whole list to m_Waypoints.
  script::bindValue<GameMoveWaypoint>(domain, "GameWaypoint")
      .staticMethod("new",
                    [](const Vec3& position, std::optional<Vec3> tangent, std::optional<int> zoneId,
                       std::optional<float> roll) {
                      // Only the position is required. GameWaypoint.new(p) gives a zero tangent,
                      // zone 0 and roll 0.
                      return GameMoveWaypoint{position, tangent.value_or(Vec3{}), zoneId.value_or(0), roll.value_or(0)};
                    },
                    {"position", "tangent", "zoneId", "roll"})
      .readonlyField("position", &GameMoveWaypoint::position)
      .readonlyField("tangent", &GameMoveWaypoint::tangent)
      .readonlyField("zoneId", &GameMoveWaypoint::zoneId)
      .readonlyField("roll", &GameMoveWaypoint::roll);
  // Bound on the base so that GameMovePath, declared next with this base, offers EvaluatePosition
  // without repeating it.
  script::bindClass<GamePathBase>(domain, "GamePathBase")
      .method("EvaluatePosition", [](GamePathBase& p, float pos) { return p.EvaluatePosition(pos); }, {"pos"});
  // The getter returns a copy of the list. Changing that copy leaves the path as it was; the
  // change takes effect when the list is assigned back.
  script::bindClass<GameMovePath, GamePathBase>(domain, "GameMovePath")
      .property("m_Waypoints", [](const GameMovePath& p) { return p.m_Waypoints; },
                [](GameMovePath& p, std::vector<GameMoveWaypoint> list) {
                  p.m_Waypoints = std::move(list);
                  // Has to follow each replacement of the points: distances cached for the old
                  // list would otherwise be used with the new one.
                  p.InvalidateDistanceCache();
                });
}

void bindCameras(script::Domain& domain) {
  using M = VirtualCameraMgr;
  // Singleton is read through a lambda at each access, so scripts see the manager that is current
  // then, and without a setter they cannot replace it. The two Shake overloads differ in argument
  // count: none, or all four.
  script::bindClass<M>(domain, "VirtualCameraMgr")
      .staticProperty("Singleton", [] { return M::Singleton; })
      .method("ChangeCamera", [](M& m, int index) { m.ChangeCamera(index); }, {"index"})
      .method("Shake", [](M& m) { m.Shake(); })
      .method("Shake", [](M& m, float dur, float str, int vib, float dis) { m.Shake(dur, str, vib, dis); },
              {"dur", "str", "vib", "dis"})
      .method("PlayCamEft", [](M& m) { m.PlayCamEft(); })
      .method("SetCameraEase", [](M& m, float dur) { m.SetCameraEase(dur); }, {"dur"})
      .method("ToggleCameraCulling", [](M& m, bool flag) { m.ToggleCameraCulling(flag); }, {"flag"})
      .method("ChangeToPlayerCamera",
              [](M& m, engine::Ref<Transform> lookAt, engine::Ref<Transform> follow) {
                // Both targets are passed on as Refs and not dereferenced here, so an empty one
                // reaches the manager as such instead of raising an error as in the tween
                // functions.
                m.ChangeToPlayerCamera(lookAt, follow);
              },
              {"lookAt", "follow"})
      .method("GetCurCamera", [](M& m) { return m.GetCurCamera(); });
  script::bindClass<StageCameraView>(domain, "StageCameraView")
      .staticMethod("ChangeCamera", [](bool orthographic) { StageCameraView::ChangeCamera(orthographic); },
                    {"orthographicCamera"});
}

void bindSpawners(script::Domain& domain) {
  // Only the instance is offered here. A script can fetch it and hand it to other calls, but this
  // binding gives it no methods.
  script::bindClass<SpawnerManager>(domain, "SpawnerManager")
      .staticProperty("Singleton", [] { return SpawnerManager::Singleton; });
  // Bound as a value type, and wayPoints returns a copy, so a script that edits the list does not
  // alter the spawn data behind it.
  script::bindValue<ActorPoint>(domain, "ActorPoint").property("wayPoints", [](const ActorPoint& a) {
    return a.wayPoints;
  });
  // playerPoint has no setter: scripts can ask for the point but not put another in its place.
  script::bindClass<WayPointMgr>(domain, "WayPointMgr")
      .staticProperty("Singleton", [] { return WayPointMgr::Singleton; })
      .property("playerPoint", [](const WayPointMgr& w) { return w.playerPoint; });
}

// GameObjectExtension.GetOrAddComponent(gameObject, T): the object's component of type T (a
// bound host component type or a script component class) through the object's GetComponent, else
// a new one through its AddComponent; both calls' rules and errors hold.
int getOrAddComponent(lua_State* L) {
  // Checked before the first field lookup, which on nil would raise Lua's general indexing error
  // instead of one that names the argument.
  if (lua_isnoneornil(L, 1)) return luaL_error(L, "bad argument #1 'gameObject' (scene object expected, got nil)");
  // Fixes the stack at object and type: extra arguments are dropped and a missing type becomes
  // nil. Indices 1 and 2 then hold for both passes of the loop.
  lua_settop(L, 2);
  for (const char* method : {"GetComponent", "AddComponent"}) {
    // The method is looked up on the object itself and called with it as first argument, like
    // gameObject:GetComponent(T) in a script. The call is unprotected, so an error inside it goes
    // straight on to the calling script.
    lua_getfield(L, 1, method);
    lua_pushvalue(L, 1);
    lua_pushvalue(L, 2);
    lua_call(L, 2, 1);
    // A component destroyed meanwhile reads as null to IsNull: added anew.
    bool present = !lua_isnil(L, -1);
    if (present) {
      // A value that is not a host box, such as the table of a script component, gives a null box
      // and counts as present. A box whose object is gone counts as absent, although it is not
      // nil.
      const script::HostBox* box = script::stack_detail::toBox(L, -1);
      present = !box || box->get();
    }
    // The component is on top of the stack, so it becomes the single result. If GetComponent found
    // one, AddComponent is never reached.
    if (present) return 1;
    // Removes the nil or dead box, which brings the stack back to two values for the next pass.
    lua_pop(L, 1);
  }
  // Reached when AddComponent gave nothing usable either; the script then gets nil, not an emptied
  // box.
  lua_pushnil(L);
  return 1;
}

void bindExtensions(script::Domain& domain) {
  using TE = TransformExtension;
  using TransformRef = engine::Ref<Transform>;
  using ObjectRef = engine::Ref<engine::SceneObject>;
  // Same guard as for the tweens: the extension functions take a Transform& and have no way to
  // express a missing one.
  auto need = [](const TransformRef& t) -> Transform& {
    if (!t) throw std::invalid_argument("the transform is gone");
    return *t;
  };
  // Never used as an object from here: all entries are static and take the transform as first
  // argument, so scripts call TransformExtension.setY(t, 1).
  script::bindClass<TE>(domain, "TransformExtension")
      .staticMethod("setY", [need](TransformRef t, float y) { TE::setY(need(t), y); }, {"transform", "y"})
      .staticMethod("resetLocal", [need](TransformRef t) { TE::resetLocal(need(t)); }, {"transform"})
      .staticMethod("setRotationY", [need](TransformRef t, float deg) { TE::setRotationY(need(t), deg); },
                    {"transform", "angle"})
      .staticMethod("setScaleXYZ",
                    [need](TransformRef t, float x, float y, float z) { TE::setScaleXYZ(need(t), x, y, z); },
                    {"transform", "x", "y", "z"});
  // A number names the layer itself, any other value is read as a layer name.
  script::bindClass<GameObjectExtension>(domain, "GameObjectExtension")
      .staticMethod("setLayer", [](ObjectRef go, int layer) { GameObjectExtension::setLayer(go.get(), layer); },
                    {"gameObject", "layer"})
      .staticMethod("setLayer",
                    [](ObjectRef go, std::string name) { GameObjectExtension::setLayer(go.get(), name); },
                    {"gameObject", "layerName"});
  {
    lua_State* L = domain.state();
    // Fetches the class table that the bindClass call above created, so this block has to stay
    // after it. The function is added by hand because its second argument is a type and its result
    // may be a host or a script component, which no single C++ signature covers.
    script::binding_detail::pushTypeTable(L, script::typeOf<GameObjectExtension>(), script::binding_detail::TypeSlot::Class);
    lua_pushliteral(L, "GetOrAddComponent");
    lua_pushcfunction(L, &getOrAddComponent);
    // Takes the key and the function off the stack. A raw set stores the entry without running a
    // __newindex handler the class table may have.
    lua_rawset(L, -3);
    // Drops the class table, leaving the stack as high as it was before the block.
    lua_pop(L, 1);
  }
  using Vesk::Editor::EntitiesObserver;
  // actorID is taken as a 64-bit integer in both calls, so ids beyond the 32-bit range are not cut
  // before they reach the observer.
  script::bindClass<EntitiesObserver>(domain, "Vesk.Editor.EntitiesObserver")
      .staticMethod("AddEntity",
                    [](std::string name, int camp, int petID, int64_t actorID) {
                      EntitiesObserver::AddEntity(name, camp, petID, actorID);
                    },
                    {"name", "camp", "petID", "actorID"})
      .staticMethod("AddLog", [](int64_t actorID, std::string log) { EntitiesObserver::AddLog(actorID, log); },
                    {"actorID", "log"});
  // The binder files a dotted name under its first segment only: scripts write the full
  // namespace, Vesk.Editor.EntitiesObserver, so the middle table is made here.
  lua_State* L = domain.state();
  // Relies on the global Vesk table that the binding above has set up. From here the stack holds
  // Vesk, then whatever is stored under Editor.
  lua_getglobal(L, "Vesk");
  lua_getfield(L, -1, "Editor");
  // An existing Editor table is reused, so entries already placed in it by others stay.
  if (!lua_istable(L, -1)) {
    lua_pop(L, 1);
    lua_newtable(L);
    // lua_setfield pops the value it stores, so a second reference is pushed to keep the new table
    // on the stack for the steps after the branch.
    lua_pushvalue(L, -1);
    lua_setfield(L, -3, "Editor");
  }
  // The dot is part of one key here, as Lua does not split field names. With Vesk, Editor and the
  // class on the stack, the next call stores the class in Editor. The dotted entry remains, and
  // both names lead to the same table.
  lua_getfield(L, -2, "Editor.EntitiesObserver");
  lua_setfield(L, -2, "EntitiesObserver");
  // Removes Editor and Vesk; the class was already taken off by the store.
  lua_pop(L, 2);
}

// The script callbacks of LoadWrapper (they run inside LoadWrapper's guard), and the data of
// MonoBehaviourHook: extraData holds a script value as it was given (anything else set by host
// code reads as nil), original a text asset.
void bindHooks(script::Domain& domain) {
  script::bindClass<MonoBehaviourHook>(domain, "MonoBehaviourHook")
      .property("extraData",
                [](const MonoBehaviourHook& h) {
                  // The pointer form of any_cast gives null for an empty or differently typed
                  // value, where the reference form would throw.
                  const auto* value = std::any_cast<script::LuaRef>(&h.extraData);
                  return value ? *value : script::LuaRef();
                },
                [](MonoBehaviourHook& h, script::LuaRef value) {
                  // An empty reference clears the field instead of being stored, so host code that
                  // tests extraData.has_value() does not take a script's nil for data.
                  if (value) h.extraData = std::move(value);
                  else h.extraData.reset();
                })
      .property("original", [](const MonoBehaviourHook& h) { return h.original; },
                [](MonoBehaviourHook& h, std::shared_ptr<engine::TextAsset> asset) { h.original = std::move(asset); });
  // Both actions are static, so one callback serves all wrappers and an assignment replaces the
  // earlier one. The getter returns a copy, which lets a script keep the old action, call it from
  // its own or put it back later.
  script::bindClass<LoadWrapper>(domain, "LoadWrapper")
      .staticProperty("WrapperAwakeAction", [] { return LoadWrapper::WrapperAwakeAction; },
                      [](LoadWrapper::Action action) { LoadWrapper::WrapperAwakeAction = std::move(action); })
      .staticProperty("WrapperDesroyAction", [] { return LoadWrapper::WrapperDesroyAction; },
                      [](LoadWrapper::Action action) { LoadWrapper::WrapperDesroyAction = std::move(action); });
}

// The render-data stand-ins the effects hand out, as far as scripts need them.
void bindRenderData(script::Domain& domain) {
  using engine::Surface;
  // Numbers on a surface are reached by property name, while shader is a plain field and can be
  // reassigned.
  script::bindClass<Surface>(domain, "engine.Surface")
      .field("shader", &Surface::shader)
      .method("GetFloat", [](const Surface& s, std::string name) { return s.getFloat(name); }, {"name"})
      .method("SetFloat", [](Surface& s, std::string name, float v) { s.setFloat(name, v); }, {"name", "value"});
  // material has no setter: a script changes the surface it gets back but cannot swap it for
  // another. The sorting and lightmap fields are written directly.
  script::bindClass<engine::Drawable>(domain, "engine.Drawable")
      .property("material", [](engine::Drawable& d) { return d.surface(); })
      .field("sortingLayerName", &engine::Drawable::sortingLayerName)
      .field("sortingOrder", &engine::Drawable::sortingOrder)
      .field("lightmapIndex", &engine::Drawable::lightmapIndex);
  script::bindClass<engine::RenderImage>(domain, "engine.RenderImage")
      .property("width", [](const engine::RenderImage& i) { return i.width(); })
      .property("height", [](const engine::RenderImage& i) { return i.height(); })
      .field("name", &engine::RenderImage::name);
  // Hands out the raw pointer held by the projector, which is null while no surface is set.
  script::bindClass<engine::ImageProjector>(domain, "engine.ImageProjector")
      .property("material", [](engine::ImageProjector& p) { return p.surface.get(); });
}

void bindEffects(script::Domain& domain) {
  using ObjectRef = engine::Ref<engine::SceneObject>;
  // LowLevelHideObj is read as a copy and replaced as a whole, so adding an object means reading
  // the list, extending it and assigning it back.
  script::bindClass<BaseEffectMono>(domain, "BaseEffectMono")
      .field("RecycleDelay", &BaseEffectMono::RecycleDelay)
      .property("LowLevelHideObj", [](const BaseEffectMono& e) { return e.LowLevelHideObj; },
                [](BaseEffectMono& e, std::vector<ObjectRef> list) { e.LowLevelHideObj = std::move(list); });
  using Wipe = CameraFilterPack_TV_WideScreenCircle;
  // tweenEase is the number of the tween package's ease (see engine.Tween's SetEase).
  script::bindClass<Wipe>(domain, "CameraFilterPack_TV_WideScreenCircle")
      .method("FadeIn", [](Wipe& w) { return w.FadeIn(); })
      .method("FadeOut", [](Wipe& w) { return w.FadeOut(); })
      .field("TweenTime", &Wipe::TweenTime)
      .property("tweenEase", [](const Wipe& w) { return static_cast<int>(w.tweenEase); },
                [](Wipe& w, int ease) {
                  // Tested before the cast, so -1 or a number above InOutQuart throws and the
                  // field keeps its earlier ease. InOutQuart acts as the upper limit: an ease
                  // placed after it in the enum would be refused until this bound is moved.
                  if (ease < 0 || ease > static_cast<int>(tween::Ease::InOutQuart))
                    throw std::invalid_argument("unknown ease " + std::to_string(ease));
                  w.tweenEase = static_cast<tween::Ease>(ease);
                });
  // Camera and projector are held as Refs and can be replaced separately; the setters store what
  // they are given, including an empty Ref.
  script::bindClass<ProjectorShadow>(domain, "ProjectorShadow")
      .property("shadowCamera", [](const ProjectorShadow& p) { return p.shadowCamera; },
                [](ProjectorShadow& p, engine::Ref<engine::Camera> c) { p.shadowCamera = c; })
      .property("projector", [](const ProjectorShadow& p) { return p.projector; },
                [](ProjectorShadow& p, engine::Ref<engine::ImageProjector> pr) { p.projector = pr; });
}

}  // namespace

// Works on the given domain only, so another script domain needs its own call. Base types come
// before the types that name them: bindEngine() binds VirtualShot, which bindPlatform() uses as
// the base of OrbitShot.
void bindScene(script::Domain& domain) {
  bindValues(domain);
  bindEngine(domain);
  bindPlatform(domain);
  bindPaths(domain);
  bindCameras(domain);
  bindSpawners(domain);
  bindExtensions(domain);
  bindHooks(domain);
  bindRenderData(domain);
  bindEffects(domain);
}

}  // namespace harbor
