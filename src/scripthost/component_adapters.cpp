#include "scripthost/component_adapters.h"

#include <memory>
#include <stdexcept>

#include <lua.hpp>

#include "platform/script/binding.h"
#include "scene/scene_hooks.h"
#include "platform/script/stack.h"
#include "scripthost/il_script_binder.h"

namespace harbor::scripthost {

using Adaptor = ILMonoBehaviourAdapter::Adaptor;

void Adaptor::call(Method& method, const char* name) {
  requireMainThread(name);
  forwardUnguarded<void>(method, name, 0, [] {});
}

template <class A>
void Adaptor::call(Method& method, const char* name, A&& argument) {
  requireMainThread(name);
  forwardUnguarded<void>(method, name, 1, [] {}, std::forward<A>(argument));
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
void Adaptor::onDisable() { call(mDisAblMethod, "OnDisable"); }
void Adaptor::contactBegan(const engine::Contact& c) { call(mOnColliderEnterMethod, "OnCollisionEnter", c); }
void Adaptor::contactEnded(const engine::Contact& c) { call(mOnColliderExitMethod, "OnCollisionExit", c); }
void Adaptor::contactStays(const engine::Contact& c) { call(mOnColliderStayMethod, "OnCollisionStay", c); }
void Adaptor::overlapBegan(engine::Collider& other) { call(mOnTriggerEnterMethod, "OnTriggerEnter", other); }
void Adaptor::overlapStays(engine::Collider& other) { call(mOnTriggerStayMethod, "OnTriggerStay", other); }
void Adaptor::overlapEnded(engine::Collider& other) { call(mOnTriggerExitMethod, "OnTriggerExit", other); }
void Adaptor::onApplicationPause(bool paused) { call(mPauseMethod, "OnApplicationPause", paused); }
void Adaptor::update() { call(mUpdateMethod, "Update"); }
void Adaptor::physicsStep() { call(mFixUptMethod, "FixedUpdate"); }
void Adaptor::lateUpdate() { call(mLateUptMethod, "LateUpdate"); }
void Adaptor::onDestroy() { call(monDesMethod, "OnDestroy"); }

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

void ILBaseBehaviourAdapter::Register(script::Domain& domain) {
  script::bindClass<engine::Component>(domain, "engine.Component");
  script::bindClass<BaseBehaviour, engine::Component>(domain, "BaseBehaviour");
  // The proxy is the plain script component, boxed as engine.Component: BaseBehaviour's own
  // operations do not run for it, and it is refused where a BaseBehaviour is expected.
  domain.registerAdapter(&script::typeOf<BaseBehaviour>(), [](lua_State* L, int object) {
    auto proxy = std::make_shared<Adaptor>();
    proxy->link(L, object, script::Ownership::Script);
    script::stack_detail::pushBox<script::SharedBox<engine::Component>>(L, &script::typeOf<engine::Component>(),
                                                                        std::shared_ptr<engine::Component>(proxy));
  });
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

// Whether the script class at `index` derives from engine.Component or BaseBehaviour.
bool isComponentClass(lua_State* L, int index) {
  const int top = lua_gettop(L);
  lua_getfield(L, index, "__hostbase");
  const script::TypeInfo* base = script::binding_detail::hostTypeOf(L, -1);
  lua_settop(L, top);
  return base == &script::typeOf<engine::Component>() || base == &script::typeOf<BaseBehaviour>();
}

// The type argument at 2: a bound host type (returned), or a script class (null returned).
// Anything else is an argument error.
const script::TypeInfo* typeArgument(lua_State* L) {
  if (const script::TypeInfo* host = script::binding_detail::hostTypeOf(L, 2)) return host;
  if (!lua_istable(L, 2) || lua_getfield(L, 2, "__name") != LUA_TSTRING)
    throw std::invalid_argument("bad argument #1 'type' (class expected)");
  lua_pop(L, 1);
  return nullptr;
}

void requireHostComponent(const script::TypeInfo* type) {
  if (!type->pushComponentOf)
    throw std::invalid_argument("bad argument #1 'type' (a class deriving from engine.Component expected, got '" +
                                type->name + "')");
}

int addComponent(lua_State* L) {
  return guarded(L, [L]() -> int {
    engine::SceneObject* receiver = receiverOf(L);
    if (lua_gettop(L) != 2) return 0;  // not exactly one type argument: nothing pushed
    if (const script::TypeInfo* host = typeArgument(L)) {
      requireHostComponent(host);
      if (!host->addComponentTo)
        throw std::invalid_argument("bad argument #1 'type' ('" + host->name + "' cannot be added on its own)");
      host->addComponentTo(L, *receiver);
      return 1;
    }
    if (!isComponentClass(L, 2))
      throw std::invalid_argument(
          "bad argument #1 'type' (a class deriving from engine.Component or BaseBehaviour expected)");
    // A bare script object: its constructor does not run ("Awake" initialises components).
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
    if (const script::TypeInfo* host = typeArgument(L)) {
      requireHostComponent(host);
      host->pushComponentOf(L, *receiver);
      return 1;
    }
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
  ILScriptBinder::SetAdapter("ILBaseBehaviourAdapter", &ILBaseBehaviourAdapter::Register);
  ILScriptBinder::SetComponentRedirections(&ILGetAddComponent::Bind);
}

}  // namespace harbor::scripthost
