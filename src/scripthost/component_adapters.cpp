#include "scripthost/component_adapters.h"

#include <memory>
#include <stdexcept>

#include <lua.hpp>

#include "platform/script/binding.h"
#include "platform/script/stack.h"
#include "scripthost/il_script_binder.h"

namespace harbor::scripthost {

using Adaptor = ILMonoBehaviourAdapter::Adaptor;

void Adaptor::call(Method& method, const char* name) {
  requireMainThread(name);
  forwardUnguarded<void>(method, name, 0, [] {});
}

void Adaptor::awake() {
  // Kept here, not by the engine: the engine runs destroy hooks only after its own awake.
  if (mAwoken || !linked()) return;
  mAwoken = true;
  call(mAwakeMethod, "Awake");
}

void Adaptor::onEnable() {
  // The enabling inside add-component comes before the link and is not forwarded.
  if (!linked()) return;
  call(mEnableMethod, "OnEnable");
}

void Adaptor::start() { call(mStartMethod, "Start"); }
void Adaptor::update() { call(mUpdateMethod, "Update"); }
void Adaptor::lateUpdate() { call(mLateUptMethod, "LateUpdate"); }
void Adaptor::onDisable() { call(mDisAblMethod, "OnDisable"); }
void Adaptor::onDestroy() { call(monDesMethod, "OnDestroy"); }

void Adaptor::onApplicationPause(bool paused) {
  requireMainThread("OnApplicationPause");
  forwardUnguarded<void>(mPauseMethod, "OnApplicationPause", 1, [] {}, paused);
}

void Adaptor::OnMsg(const std::string& text) {
  requireMainThread("OnMsg");
  forward<void>(msgMethod, "OnMsg", 1, [] {}, text);
}

void ILMonoBehaviourAdapter::Register(script::Domain& domain) {
  // Adapters come before the engine's bindings, which add the component's members later.
  script::bindClass<engine::Component>(domain, "engine.Component");
  script::bindClass<Adaptor, engine::Component>(domain, "engine.ScriptComponent")
      .method("OnMsg", [](Adaptor& a, std::string text) { a.OnMsg(text); }, {"text"});
  // A component made with new is detached: owned by its script object, no engine callbacks.
  script::registerAdapter<engine::Component, Adaptor>(domain);
}

namespace {

// Runs body; a C++ exception becomes a Lua error (raised once every C++ object is gone).
template <class F>
int guarded(lua_State* L, F&& body) {
  bool failed = false;
  {
    try {
      return body();
    } catch (const std::exception& e) {
      lua_pushstring(L, e.what());
      failed = true;
    }
  }
  if (failed) return lua_error(L);
  return 0;
}

// The receiver and the class argument; nullptr receiver: a null-reference error was raised.
engine::SceneObject* receiverOf(lua_State* L) {
  try {
    return script::Stack<engine::SceneObject>::checkPointer(L, 1, false);
  } catch (const std::exception&) {
    throw std::runtime_error("NullReferenceException: the receiver is not a scene object");
  }
}

// Whether the value at index is a script class deriving from engine.Component.
bool isComponentClass(lua_State* L, int index) {
  if (!lua_istable(L, index)) return false;
  const int top = lua_gettop(L);
  lua_getfield(L, index, "__hostbase");
  lua_getglobal(L, "engine");
  bool ok = false;
  if (lua_istable(L, -1) && lua_getfield(L, -1, "Component") == LUA_TTABLE) ok = lua_rawequal(L, top + 1, -1);
  lua_settop(L, top);
  return ok;
}

void checkTypeArgument(lua_State* L) {
  if (!lua_istable(L, 2) || lua_getfield(L, 2, "__name") != LUA_TSTRING)
    throw std::invalid_argument("bad argument #1 'type' (class expected)");
  lua_pop(L, 1);
}

int addComponent(lua_State* L) {
  return guarded(L, [L]() -> int {
    engine::SceneObject* receiver = receiverOf(L);
    if (lua_gettop(L) != 2) return 0;  // not exactly one type argument: nothing pushed
    checkTypeArgument(L);
    if (!isComponentClass(L, 2))
      throw std::invalid_argument("bad argument #1 'type' (a class deriving from engine.Component expected)");
    lua_newtable(L);
    const int object = lua_gettop(L);
    lua_pushvalue(L, 2);
    lua_setmetatable(L, object);
    auto& component = static_cast<Adaptor&>(receiver->addComponent(std::make_unique<Adaptor>()));
    // The host box first: once linked, pushing the component pushes its script object.
    script::Stack<Adaptor>::pushPointer(L, &component);
    component.link(L, object, script::Ownership::Engine);
    script::setHostObject(L, object);
    component.linkedAwake();
    lua_settop(L, object);
    return 1;
  });
}

int getComponent(lua_State* L) {
  return guarded(L, [L]() -> int {
    engine::SceneObject* receiver = receiverOf(L);
    if (lua_gettop(L) != 2) return 0;
    checkTypeArgument(L);
    const int top = lua_gettop(L);
    for (Adaptor* component : receiver->getComponents<Adaptor>()) {
      if (!component->pushScript(L)) continue;
      if (lua_getmetatable(L, -1) && lua_rawequal(L, -1, 2)) {
        lua_pop(L, 1);
        return 1;
      }
      lua_settop(L, top);
    }
    lua_pushnil(L);
    return 1;
  });
}

}  // namespace

Adaptor* ILGetAddComponent::GetComponent(engine::SceneObject& object, const std::string& className) {
  for (Adaptor* component : object.getComponents<Adaptor>())
    if (component->scriptTypeName() == className) return component;
  return nullptr;
}

void ILGetAddComponent::SetupCLRRedirectionAdd(script::Domain& domain) {
  script::bindClass<engine::SceneObject>(domain, "engine.SceneObject").redirect("AddComponent", &addComponent);
}

void ILGetAddComponent::SetupCLRRedirectionGet(script::Domain& domain) {
  script::bindClass<engine::SceneObject>(domain, "engine.SceneObject").redirect("GetComponent", &getComponent);
}

void ILGetAddComponent::Bind(script::Domain& domain) {
  SetupCLRRedirectionAdd(domain);
  SetupCLRRedirectionGet(domain);
}

void installComponentAdapters() {
  ILScriptBinder::SetAdapter("ILMonoBehaviourAdapter", &ILMonoBehaviourAdapter::Register);
  ILScriptBinder::SetComponentRedirections(&ILGetAddComponent::Bind);
}

}  // namespace harbor::scripthost
