/*
 * Registers the resource cache and the engine objects it hands out with a script domain, and
 * converts arguments between Lua and C++ on the way. Where an argument may be nil, a small lambda
 * supplies the default or an empty name before forwarding to ResManager, which does the checking
 * and logging. Results travel back through the Stack specialization, and script callbacks are
 * wrapped so that a missing one stays testable as empty. Nothing is stored here between calls: the
 * classes and the number tables go into the domain at bind time.
 */
#include "resources/res_manager_bindings.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <lua.hpp>

#include "platform/engine/bundle_asset.h"
#include "platform/engine/scene_object.h"
#include "platform/script/binding.h"
#include "platform/script/delegate.h"
#include "platform/script/stack.h"
#include "resources/go_loader.h"
#include "resources/res_manager.h"
#include "resources/shader_list.h"

namespace harbor::script {

// A loaded object reaches scripts as the scene object or the asset it holds, else nil.
template <>
struct Stack<LoadedObj, void> {
  static constexpr bool kObject = false;
  static const char* expected() { return "loaded object"; }
  // The scene object is tested first, then the asset. A script can get nil although the bundle is
  // loaded, for example when the named asset is missing from it; GetLoadedObj has taken a
  // reference by then, so the script still owes a ReturnObj.
  static void push(lua_State* L, const LoadedObj& obj) {
    if (obj.go) return Stack<engine::Ref<engine::SceneObject>>::push(L, obj.go);
    if (obj.asset) return Stack<std::shared_ptr<engine::Asset>>::push(L, obj.asset);
    lua_pushnil(L);
  }
};

}  // namespace harbor::script

namespace harbor {
namespace {

using script::bindClass;
using ScriptAssetCallback = std::function<void(std::string, std::string, std::optional<int>)>;

// Nil stays empty and means any type by name, while a number assetTypeOf does not know throws. The
// callers convert while building the argument list, so a bad number stops the call before the
// cache takes a reference or starts a load.
std::optional<engine::AssetType> assetType(std::optional<int> type) {
  if (!type) return std::nullopt;
  const std::optional<engine::AssetType> kind = engine::assetTypeOf(*type);
  if (!kind) throw std::invalid_argument("unknown asset type " + std::to_string(*type));
  return kind;
}

ResAssetCallback fromScript(ScriptAssetCallback cb) {
  // Wrapping an empty function would give a callback that tests as set and throws when called.
  // Returning null keeps the cache's own check on the callback working.
  if (!cb) return nullptr;
  return [cb = std::move(cb)](const std::string& res, const std::string& dep, std::optional<engine::AssetType> type) {
    // The script hears the names and the type number, not the asset itself. An absent type goes
    // back as nil, mirroring assetType.
    cb(res, dep, type ? std::optional<int>(static_cast<int>(*type)) : std::nullopt);
  };
}

// The range is not checked here: Request and GetLoadedObjSync log an illegal number and fall back
// to Async themselves.
int priorityOr(std::optional<int> priority) { return priority.value_or(static_cast<int>(ResPriority::Async)); }

// A bundle or asset name from a script: nil reads as empty, which the cache reports and survives
// instead of the call failing.
using Name = std::optional<std::string>;
std::string nameOf(const Name& name) { return name.value_or(std::string()); }

// Writes a table of named integers into one of two namespaces, chosen by the first letter alone: a
// name starting with 'e' goes to engine, any other to host. The prefix up to the dot is then cut
// off, so "engine.AssetType" becomes AssetType inside engine.
void setIntegers(script::Domain& domain, const char* table, std::initializer_list<std::pair<const char*, int>> values) {
  lua_State* L = domain.state();
  domain.pushNamespace(table[0] == 'e' ? "engine" : "host");
  std::string name(table);
  name = name.substr(name.find('.') + 1);
  lua_createtable(L, 0, static_cast<int>(values.size()));
  for (const auto& [key, value] : values) {
    lua_pushinteger(L, value);
    // With the value on top, -2 is the new table; lua_setfield pops the value, so the next round
    // finds the same layout.
    lua_setfield(L, -2, key);
  }
  lua_setfield(L, -2, name.c_str());
  // Drops the namespace table, leaving the Lua stack as it was found.
  lua_pop(L, 1);
}

// The engine's side of what the cache hands out, as far as scripts need it here.
void bindEngineObjects(script::Domain& domain) {
  // Only a getter is given for name, since RecycleObj parks a copy under its current name: a
  // renamed copy would land in a different pool and count against a different bundle.
  bindClass<engine::SceneObject>(domain, "engine.SceneObject")
      .property("name", [](const engine::SceneObject& go) { return go.name(); })
      .property("activeSelf", [](const engine::SceneObject& go) { return go.activeSelf(); })
      .method("SetActive", [](engine::SceneObject& go, bool active) { go.setActive(active); }, {"value"});
  bindClass<engine::Asset>(domain, "engine.Asset")
      .property("name", [](const engine::Asset& a) { return a.name(); })
      .property("text", [](const engine::Asset& a) { return std::string(a.text()); })
      .property("type", [](const engine::Asset& a) { return static_cast<int>(a.type()); });
  // These numbers are written out by hand, so they must agree with what assetTypeOf accepts and
  // with what the type property above returns.
  setIntegers(domain, "engine.AssetType",
              {{"Text", 1}, {"SceneObject", 2}, {"Sprite", 3}, {"Shader", 4}, {"Audio", 5}});
}

void bindResManager(script::Domain& domain) {
  bindClass<ResManager>(domain, "ResManager")
      .staticProperty("Singleton", [] { return &ResManager::Singleton(); })
      .method("SetGCPolicy", [](ResManager& m, std::function<void()> policy) { m.SetGCPolicy(std::move(policy)); },
              {"policyFunc"})
      .method("Request",
              [](ResManager& m, Name res, std::function<void(std::string)> func, std::optional<int> priority,
                 std::optional<bool> isLogicReq) {
                ResCallback cb;
                // Left empty when the script passes no function, because Request tests the
                // callback before calling it. A nil resource name still reaches the function, at
                // once and with an empty string.
                if (func) cb = [func = std::move(func)](const std::string& name) { func(name); };
                // Logic requests are the default because GCByTime picks only names recorded as
                // such; passing false leaves the name unrecorded by this request, though GC and
                // StepGC can still unload it.
                m.Request(nameOf(res), std::move(cb), priorityOr(priority), isLogicReq.value_or(true));
              },
              {"resName", "func", "priority", "isLogicReq"})
      .method("UnitePriority", [](ResManager& m, bool unite, int priority) { m.UnitePriority(unite, priority); },
              {"unite", "priority"})
      .method("IsResLoaded", [](ResManager& m, Name res) { return m.IsResLoaded(nameOf(res)); }, {"resName"})
      .method("GetLoadedObj",
              [](ResManager& m, Name res, std::optional<std::string> dep, std::optional<int> type) {
                return m.GetLoadedObj(nameOf(res), dep.value_or(""), assetType(type));
              },
              {"resName", "depName", "type"})
      .method("GetLoadedObjSync",
              [](ResManager& m, Name res, std::optional<std::string> dep, std::optional<int> type,
                 ScriptAssetCallback callback, std::optional<int> priority) {
                // A name that is not loaded never triggers the callback, so a script must not wait
                // on it without checking IsResLoaded first.
                m.GetLoadedObjSync(nameOf(res), dep.value_or(""), assetType(type), fromScript(std::move(callback)),
                                   priorityOr(priority));
              },
              {"resName", "depName", "type", "callback", "priority"})
      .method("LoadObjSync",
              [](ResManager& m, Name res, std::optional<std::string> dep, std::optional<int> type) {
                return m.LoadObjSync(nameOf(res), dep.value_or(""), assetType(type));
              },
              {"resName", "depName", "type"})
      .method("ReturnObj", [](ResManager& m, Name res) { m.ReturnObj(nameOf(res)); }, {"resName"})
      .method("SetMaxCacheNum", &ResManager::SetMaxCacheNum, {"num"})
      .method("HasCache", [](ResManager& m, Name res) { return m.HasCache(nameOf(res)); }, {"resName"})
      .method("RecycleObj", [](ResManager& m, engine::Ref<engine::SceneObject> go) { m.RecycleObj(go); }, {"go"})
      .method("ClearCache", &ResManager::ClearCache, {"leftMax"})
      .method("AddConstRes", [](ResManager& m, Name res) { m.AddConstRes(nameOf(res)); }, {"resName"})
      .method("RemoveConstRes", [](ResManager& m, Name res) { m.RemoveConstRes(nameOf(res)); }, {"resName"})
      .method("GCObj", [](ResManager& m, Name res) { m.GCObj(nameOf(res)); }, {"resName"})
      .method("GCByName",
              [](ResManager& m, Name name, bool mustEqual, bool gcDep) { m.GCByName(nameOf(name), mustEqual, gcDep); },
              {"name", "mustEqual", "gcDep"})
      .method("StepGC", &ResManager::StepGC, {"gcNum"})
      .method("GC", &ResManager::GC, {"depGC"})
      .method("GCByTime", &ResManager::GCByTime, {"gcNum"})
      .method("DebugAllRefNow", &ResManager::DebugAllRefNow)
      .method("LoadEditorAsset",
              [](ResManager& m, std::string path, std::optional<int> type) {
                return m.LoadEditorAsset(path, assetType(type));
              },
              {"path", "type"});
  // Cast from the enum, so scripts follow any renumbering. Slow is the lowest legal value and Sync
  // the highest.
  setIntegers(domain, "host.ResPriority",
              {{"Sync", static_cast<int>(ResPriority::Sync)},
               {"Async", static_cast<int>(ResPriority::Async)},
               {"Frame", static_cast<int>(ResPriority::Frame)},
               {"Slow", static_cast<int>(ResPriority::Slow)}});
}

void bindComponents(script::Domain& domain) {
  bindClass<GoLoader>(domain, "GoLoader")
      .field("resName", &GoLoader::resName)
      .field("layer", &GoLoader::layer)
      .field("async", &GoLoader::async);
  bindClass<ShaderList>(domain, "ShaderList")
      .method("GetShader", &ShaderList::GetShader, {"name"})
      .field("shaders", &ShaderList::shaders);
}

}  // namespace

void bindResourceCache(script::Domain& domain) {
  bindEngineObjects(domain);
  bindResManager(domain);
  bindComponents(domain);
}

}  // namespace harbor
