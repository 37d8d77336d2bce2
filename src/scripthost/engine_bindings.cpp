/*
 * Gives scripts their view of the engine: a set of script classes named under "engine.", built
 * from small lambdas that call straight into the host. bindEngine is the one entry point and runs
 * four groups on the domain it is given: scene types, static services, transfers, then
 * immediate-mode drawing. The lambdas capture nothing and the code holds no state of its own, so a
 * script read asks the engine at the moment of the call. Plain data goes through bindValue and
 * engine objects through bindClass. What the lambdas add to the engine's calls is mainly defaults
 * for omitted arguments, range checks and number conversions.
 */
#include "scripthost/platform_bindings.h"

#include <memory>
#include <optional>
#include <string>

#include "platform/engine/application.h"
#include "platform/engine/bundle.h"
#include "platform/engine/bundle_asset.h"
#include "platform/engine/color.h"
#include "platform/engine/component.h"
#include "platform/engine/gui.h"
#include "platform/engine/input.h"
#include "platform/engine/physics.h"
#include "platform/engine/prefs.h"
#include "platform/engine/scene_object.h"
#include "platform/engine/screen.h"
#include "platform/engine/transform.h"
#include "platform/engine/web_request.h"
#include "platform/engine/world.h"
#include "platform/script/binding.h"
#include "platform/script/script_routine.h"

namespace harbor::scripthost {
namespace {

using script::bindClass;
using script::bindValue;

// Marker types for the engine's static classes.
struct TimeApi {};
// An empty tag, like its neighbours: it only supplies the type argument bindClass asks for. The
// members bound under it are static and no object of it is made here, so it needs no data.
struct ScreenApi {};
struct InputApi {};
struct PrefsApi {};
struct ApplicationApi {};
struct GuiApi {};

// Component is bound before Collider and Transform because both name it as their base, which is
// how members such as gameObject and enabled belong to them too. A new component type bound here
// should follow the same order. Scene objects made without a name become "New Object".
void bindSceneObjects(script::Domain& domain) {
  bindValue<engine::Vector2>(domain, "engine.Vector2")
      .constructor<float, float>({"x", "y"})
      .field("x", &engine::Vector2::x)
      .field("y", &engine::Vector2::y);
  // Alpha is optional and falls back to 1, so new(1, 0, 0) gives {1, 0, 0, 1}. Only an omitted
  // alpha is replaced: an explicit 0 is a present value and stays 0. Equality is the engine's own
  // comparison of two colours, not a test for the same script object.
  bindValue<engine::Color>(domain, "engine.Color")
      .staticMethod("new", [](float r, float g, float b, std::optional<float> a) { return engine::Color{r, g, b, a.value_or(1)}; },
                    {"r", "g", "b", "a"})
      .field("r", &engine::Color::r)
      .field("g", &engine::Color::g)
      .field("b", &engine::Color::b)
      .field("a", &engine::Color::a)
      .metamethod("__eq", [](const engine::Color& a, const engine::Color& b) { return a == b; });

  // Scene objects: the resource cache binds name, activeSelf and SetActive (res_manager_bindings).
  bindClass<engine::SceneObject>(domain, "engine.SceneObject")
      .staticMethod("new", [](std::optional<std::string> name) { return engine::SceneObject::create(name.value_or("New Object")); },
                    {"name"})
      .property("activeInHierarchy", [](const engine::SceneObject& go) { return go.activeInHierarchy(); })
      .property("layer", [](const engine::SceneObject& go) { return go.layer(); },
                [](engine::SceneObject& go, int layer) { go.setLayer(layer); })
      .property("tag", [](const engine::SceneObject& go) { return go.tag(); },
                [](engine::SceneObject& go, std::string tag) { go.setTag(std::move(tag)); })
      .property("transform", [](const engine::SceneObject& go) { return &go.transform(); })
      .method("DontDestroyOnLoad", [](engine::SceneObject& go) { go.dontDestroyOnLoad(); })
      .method("Destroy", [](engine::SceneObject& go) { engine::destroy(&go); });

  // The name is that of the scene object the component sits on, not one of its own. The gameObject
  // and transform getters return the addresses of objects the engine already holds, so nothing is
  // created by reading them. Enabling goes through setEnabled, while isActiveAndEnabled has no
  // setter and can only be read.
  bindClass<engine::Component>(domain, "engine.Component")
      .property("name", [](const engine::Component& c) { return c.sceneObject().name(); })
      .property("gameObject", [](const engine::Component& c) { return &c.sceneObject(); })
      .property("transform", [](const engine::Component& c) { return &c.transform(); })
      .property("enabled", [](const engine::Component& c) { return c.enabled(); },
                [](engine::Component& c, bool enabled) { c.setEnabled(enabled); })
      .property("isActiveAndEnabled", [](const engine::Component& c) { return c.isActiveAndEnabled(); })
      .method("StopAllCoroutines", [](engine::Component& c) { c.stopAllRoutines(); });

  // Colliders and what a contact tells each side (physics.h).
  bindClass<engine::Collider, engine::Component>(domain, "engine.Collider")
      .property("isTrigger", [](const engine::Collider& c) { return c.isTrigger; },
                [](engine::Collider& c, bool trigger) { c.isTrigger = trigger; });
  // A contact is a report for scripts to read: no setter is bound for its three members. The other
  // side is stored behind a handle, and get() turns that into the plain pointer handed to the
  // script.
  bindValue<engine::Contact>(domain, "engine.Contact")
      .property("other", [](const engine::Contact& c) { return c.other.get(); })
      .readonlyField("point", &engine::Contact::point)
      .readonlyField("relativeVelocity", &engine::Contact::relativeVelocity);

  // Assigning parent and calling SetParent end in the same setParent call, so a change to one
  // should be made to both. SetSiblingIndex raises negative indices to 0 before the cast to
  // size_t: -3 becomes 0, where a bare cast would give a huge position. Counts and indices going
  // out are narrowed to int.
  bindClass<engine::Transform, engine::Component>(domain, "engine.Transform")
      .property("parent", [](const engine::Transform& t) { return t.parent(); },
                [](engine::Transform& t, engine::Transform* parent) { t.setParent(parent); })
      .property("childCount", [](const engine::Transform& t) { return static_cast<int>(t.childCount()); })
      .property("root", [](engine::Transform& t) { return t.root(); })
      .method("GetChild", [](const engine::Transform& t, int index) {
        // The sign is tested before the cast, since -1 as a size_t would be the largest index
        // there is. A negative index therefore yields a null child without asking the transform.
        // Other indices pass unchanged, so GetChild(0) asks for child(0); there is no shift to
        // Lua's usual counting from 1.
        return index < 0 ? nullptr : t.child(static_cast<size_t>(index));
      }, {"index"})
      .method("Find", [](const engine::Transform& t, std::string name) { return t.find(name); }, {"name"})
      .method("SetParent", [](engine::Transform& t, engine::Transform* parent) { t.setParent(parent); }, {"parent"})
      .method("IsChildOf", [](const engine::Transform& t, const engine::Transform* other) { return t.isChildOf(other); },
              {"parent"})
      .method("GetSiblingIndex", [](const engine::Transform& t) { return static_cast<int>(t.siblingIndex()); })
      .method("SetSiblingIndex", [](engine::Transform& t, int index) { t.setSiblingIndex(static_cast<size_t>(std::max(index, 0))); },
              {"index"})
      .method("SetAsFirstSibling", &engine::Transform::setAsFirstSibling)
      .method("SetAsLastSibling", &engine::Transform::setAsLastSibling);
}

// Nothing is cached when these are bound: the lambdas query the engine on access, so a script that
// needs one steady value over several steps should keep it in a local.
void bindStatics(script::Domain& domain) {
  // Only timeScale can be assigned; the other clocks are bound without a setter. The frame count
  // is converted to a signed 64-bit integer on the way out.
  bindClass<TimeApi>(domain, "engine.Time")
      .staticProperty("time", [] { return engine::Time::time(); })
      .staticProperty("unscaledTime", [] { return engine::Time::unscaledTime(); })
      .staticProperty("deltaTime", [] { return engine::Time::deltaTime(); })
      .staticProperty("unscaledDeltaTime", [] { return engine::Time::unscaledDeltaTime(); })
      .staticProperty("timeScale", [] { return engine::Time::timeScale(); },
                      [](float scale) { engine::Time::setTimeScale(scale); })
      .staticProperty("frameCount", [] { return static_cast<std::int64_t>(engine::Time::frameCount()); })
      .staticProperty("realtimeSinceStartup", [] { return engine::Time::realtimeSinceStartup(); });
  bindClass<ScreenApi>(domain, "engine.Screen")
      .staticProperty("width", [] { return engine::Screen::width(); })
      .staticProperty("height", [] { return engine::Screen::height(); })
      .staticProperty("sleepTimeout", [] { return engine::Screen::sleepTimeout(); },
                      [](int timeout) { engine::Screen::setSleepTimeout(timeout); });
  // The phase reaches scripts as the enum's underlying number, so reordering the enumerators in
  // the engine would silently change what script comparisons mean. It is also the one member here
  // bound without a setter.
  bindValue<engine::Touch>(domain, "engine.Touch")
      .field("fingerId", &engine::Touch::fingerId)
      .field("position", &engine::Touch::position)
      .property("phase", [](const engine::Touch& t) { return static_cast<int>(t.phase); });
  // Touch indices and button numbers go to the engine as given, with no range check or shift at
  // this level. A script looping over touches should take its bounds from touchCount.
  bindClass<InputApi>(domain, "engine.Input")
      .staticProperty("touchSupported", [] { return engine::Input::touchSupported(); })
      .staticProperty("touchCount", [] { return engine::Input::touchCount(); })
      .staticProperty("mousePosition", [] { return engine::Input::mousePosition(); })
      .staticMethod("GetTouch", [](int index) { return engine::Input::getTouch(index); }, {"index"})
      .staticMethod("GetMouseButton", [](int button) { return engine::Input::getMouseButton(button); }, {"button"})
      .staticMethod("GetMouseButtonDown", [](int button) { return engine::Input::getMouseButtonDown(button); }, {"button"})
      .staticMethod("GetMouseButtonUp", [](int button) { return engine::Input::getMouseButtonUp(button); }, {"button"});
  // The getters accept a missing default and then pass a zero or empty one: GetInt("k") asks for
  // getInt("k", 0), GetInt("k", 5) for getInt("k", 5). A stored 0 and an absent key can thus look
  // alike, and HasKey tells them apart. Save hands the engine's result back to the script.
  bindClass<PrefsApi>(domain, "engine.PlayerPrefs")
      .staticMethod("GetInt", [](std::string key, std::optional<int> d) { return engine::Prefs::getInt(key, d.value_or(0)); },
                    {"key", "defaultValue"})
      .staticMethod("GetFloat",
                    [](std::string key, std::optional<float> d) { return engine::Prefs::getFloat(key, d.value_or(0)); },
                    {"key", "defaultValue"})
      .staticMethod("GetString",
                    [](std::string key, std::optional<std::string> d) { return engine::Prefs::getString(key, d.value_or("")); },
                    {"key", "defaultValue"})
      .staticMethod("SetInt", [](std::string key, int v) { engine::Prefs::setInt(key, v); }, {"key", "value"})
      .staticMethod("SetFloat", [](std::string key, float v) { engine::Prefs::setFloat(key, v); }, {"key", "value"})
      .staticMethod("SetString", [](std::string key, std::string v) { engine::Prefs::setString(key, v); }, {"key", "value"})
      .staticMethod("HasKey", [](std::string key) { return engine::Prefs::hasKey(key); }, {"key"})
      .staticMethod("DeleteKey", [](std::string key) { engine::Prefs::deleteKey(key); }, {"key"})
      .staticMethod("DeleteAll", [] { engine::Prefs::deleteAll(); })
      .staticMethod("Save", [] { return engine::Prefs::save(); });
  // The two data paths are filesystem paths in the engine and are flattened to strings, as scripts
  // have no path type here. The platform is sent as its enum number, so those numbers are part of
  // what scripts depend on.
  bindClass<ApplicationApi>(domain, "engine.Application")
      .staticProperty("isPlaying", [] { return engine::Application::isPlaying(); })
      .staticProperty("isEditor", [] { return engine::Application::isEditor(); })
      .staticProperty("isMobilePlatform", [] { return engine::Application::isMobilePlatform(); })
      .staticProperty("platform", [] { return static_cast<int>(engine::Application::platform()); })
      .staticProperty("version", [] { return engine::Application::version(); })
      .staticProperty("identifier", [] { return engine::Application::identifier(); })
      .staticProperty("persistentDataPath", [] { return engine::Application::persistentDataPath().string(); })
      .staticProperty("streamingAssetsPath", [] { return engine::Application::streamingAssetsPath().string(); })
      .staticMethod("Quit", [] { engine::Application::quit(); });
}

// Get returns the request as a shared_ptr, so ownership is counted and not tied to one holder. The
// text getter builds a new string on each read, which leaves the script's value independent of the
// request's buffer, also after Dispose; reading a large body repeatedly copies it repeatedly.
void bindTransfers(script::Domain& domain) {
  // Web requests: polled from scripts (isDone), or waited on through engine.Wait.
  bindClass<engine::WebRequest>(domain, "engine.WebRequest")
      .staticMethod("Get", [](std::string url) { return std::shared_ptr<engine::WebRequest>(engine::WebRequest::get(url)); },
                    {"url"})
      .property("url", [](const engine::WebRequest& r) { return r.url(); })
      .property("isDone", [](const engine::WebRequest& r) { return r.isDone(); })
      .property("progress", [](const engine::WebRequest& r) { return r.progress(); })
      .property("error", [](const engine::WebRequest& r) { return r.error(); })
      .property("responseCode", [](const engine::WebRequest& r) { return static_cast<std::int64_t>(r.statusCode()); })
      .property("text", [](const engine::WebRequest& r) { return std::string(r.text()); })
      .method("Dispose", &engine::WebRequest::dispose);

  // Bundle bytes arrive as a std::string, which carries its length, so zero bytes inside the data
  // do not cut it short.
  bindClass<engine::Bundle>(domain, "engine.Bundle")
      .staticMethod("LoadFromMemory", [](std::string bytes) { return engine::Bundle::LoadFromMemory(bytes); }, {"bytes"})
      .staticMethod("IsLoaded", [](std::string name) { return engine::Bundle::IsLoaded(name); }, {"name"})
      .property("name", [](const engine::Bundle& b) { return b.name(); })
      .method("Contains", [](const engine::Bundle& b, std::string name) { return b.Contains(name); }, {"name"})
      .method("GetAllAssetNames", &engine::Bundle::GetAllAssetNames)
      .method("LoadAsset",
              [](engine::Bundle& b, std::string name, std::optional<int> type) {
                // Left empty when the script names no type, and passed on that way, so LoadAsset
                // can tell "no type given" from a particular one.
                std::optional<engine::AssetType> kind;
                // The assignment inside the test is intended: it converts the number and checks
                // the result in one go, and only when a type was given. A number without a
                // matching asset type throws, because an empty kind passed on would read as a
                // request without a type.
                if (type && !(kind = engine::assetTypeOf(*type)))
                  throw std::invalid_argument("unknown asset type " + std::to_string(*type));
                return b.LoadAsset(name, kind);
              },
              {"name", "type"})
      .method("Unload", &engine::Bundle::Unload, {"unloadAllLoadedObjects"});
}

// The immediate-mode GUI as far as scripts draw with it (buttons, labels, spacing, layout groups);
// what was drawn is recorded by the engine.
void bindGui(script::Domain& domain) {
  // Labels are drawn with a default-made style, as no style argument is bound. Button returns the
  // engine's answer for that very call, so scripts test it where they draw it. Scripts pair
  // BeginHorizontal with EndHorizontal themselves.
  bindClass<GuiApi>(domain, "engine.GUILayout")
      .staticMethod("Button", [](std::string text) { return engine::Gui::button(text); }, {"text"})
      .staticMethod("Label", [](std::string text) { engine::Gui::label(text, engine::GuiStyle{}); }, {"text"})
      .staticMethod("Space", [](float pixels) { engine::Gui::space(pixels); }, {"pixels"})
      .staticMethod("BeginHorizontal", [] { engine::Gui::beginHorizontal(); })
      .staticMethod("EndHorizontal", [] { engine::Gui::endHorizontal(); });
}

}  // namespace

// Registrations belong to the domain passed in, so a newly made domain needs its own run.
void bindEngine(script::Domain& domain) {
  bindSceneObjects(domain);
  bindStatics(domain);
  bindTransfers(domain);
  bindGui(domain);
}

}  // namespace harbor::scripthost
