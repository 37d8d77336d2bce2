#pragma once
// Scene components whose type is a script class. A script class deriving from engine.Component
// (or from BaseBehaviour, backed by the same plain component) is added to a scene object with
// obj:AddComponent(Class) and found with obj:GetComponent(Class) (exactly that class); a bound
// host component type is added and found the same way (obj:AddComponent(host.MonoBehaviourHook)).
// Any other class is an argument error, and so is nil or a non-class; with two type arguments
// neither call pushes anything. The component forwards the engine's callbacks to the script's
// methods of the same name (looked up once each; missing ones do nothing). "Awake" runs at most once per component; the enabling inside AddComponent,
// which happens before the script object is linked, is not forwarded (later ones are). Main thread only.
//
// The script's constructor ("ctor") is not run by AddComponent: the script object is made bare,
// linked to the component and then given "Awake", as components are initialised there.

#include <string>

#include "platform/engine/component.h"
#include "platform/engine/physics.h"
#include "platform/engine/scene_object.h"
#include "scripthost/script_adapters.h"

namespace harbor::scripthost {

class ILMonoBehaviourAdapter {
 public:
  class Adaptor final : public engine::Component, public TextFormProxy {
   public:
    // Guarded: a call from inside the script's "OnMsg" does nothing.
    void OnMsg(const std::string& text);
    // The creation callback, once the script object is linked: forwards "Awake" (at most once).
    void linkedAwake() { awake(); }
    // The script object, pushed; false (nothing pushed) when it is gone.
    bool pushScript(lua_State* L) const { return pushInstance(L); }

   protected:
    // The engine's callbacks, unguarded, each doing nothing without its script method: "Awake",
    // "Start", "OnEnable", "OnDisable", "OnCollisionEnter", "OnCollisionExit", "OnCollisionStay"
    // (the contact record), "OnTriggerEnter", "OnTriggerStay", "OnTriggerExit" (the other
    // collider), "OnApplicationPause" (the flag), "Update", "FixedUpdate", "LateUpdate", "OnDestroy".
    void awake() override;
    void start() override;
    void onEnable() override;
    void onDisable() override;
    void contactBegan(const engine::Contact& contact) override;
    void contactEnded(const engine::Contact& contact) override;
    void contactStays(const engine::Contact& contact) override;
    void overlapBegan(engine::Collider& other) override;
    void overlapStays(engine::Collider& other) override;
    void overlapEnded(engine::Collider& other) override;
    void onApplicationPause(bool paused) override;
    void update() override;
    void physicsStep() override;
    void lateUpdate() override;
    void onDestroy() override;

   private:
    void call(Method& method, const char* name);
    template <class A>
    void call(Method& method, const char* name, A&& argument);
    Method mAwakeMethod, mStartMethod, mEnableMethod, mDisAblMethod, mOnColliderEnterMethod, mOnColliderExitMethod,
        mOnColliderStayMethod, mOnTriggerEnterMethod, mOnTriggerStayMethod, mOnTriggerExitMethod, mPauseMethod,
        mUpdateMethod, mFixUptMethod, mLateUptMethod, monDesMethod, msgMethod;
    bool mAwoken = false;       // "Awake" forwarded already
  };
  static void Register(script::Domain& domain);
};

// Script classes deriving from BaseBehaviour: backed by ILMonoBehaviourAdapter's plain
// component (BaseBehaviour's own operations do not run for them); the host box is typed as
// engine.Component, so passing one where a BaseBehaviour is expected is a type error.
class ILBaseBehaviourAdapter : public ILMonoBehaviourAdapter {
 public:
  static void Register(script::Domain& domain);
};

class ILGetAddComponent {
 public:
  static void SetupCLRRedirectionAdd(script::Domain& domain);
  static void SetupCLRRedirectionGet(script::Domain& domain);
  static void Bind(script::Domain& domain);
  // The first script component of `object` whose script class is exactly `className`.
  static ILMonoBehaviourAdapter::Adaptor* GetComponent(engine::SceneObject& object, const std::string& className);
};

// The component adapters and redirections into ILScriptBinder.
void installComponentAdapters();

}  // namespace harbor::scripthost
