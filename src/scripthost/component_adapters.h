#pragma once
// Scene components whose type is a script class. A script class deriving from engine.Component
// (or from BaseBehaviour, backed by the same plain component) is added to a scene object with
// obj:AddComponent(Class) and found with obj:GetComponent(Class); the component forwards the
// engine's callbacks to the script's methods of the same name (looked up once each; missing
// ones do nothing). "Awake" runs at most once per component; the enabling inside AddComponent,
// which happens before the script object is linked, is not forwarded (later ones are). Main thread only.
//
// The script's constructor ("ctor") is not run by AddComponent: the script object is made bare,
// linked to the component and then given "Awake", as components are initialised there.

#include <string>

#include "platform/engine/component.h"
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
    void awake() override;
    void onEnable() override;
    void start() override;
    void update() override;
    void lateUpdate() override;
    void onDisable() override;
    void onDestroy() override;
    void onApplicationPause(bool paused) override;

   private:
    void call(Method& method, const char* name);
    Method mAwakeMethod, mStartMethod, mEnableMethod, mDisAblMethod, mPauseMethod, mUpdateMethod, mLateUptMethod,
        monDesMethod, msgMethod;
    bool mAwoken = false;       // "Awake" forwarded already
  };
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
