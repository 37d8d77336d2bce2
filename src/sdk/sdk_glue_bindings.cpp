/*
 * Exposes the two SDK components to scripts under their class names. Only the request methods are
 * registered; QuickSDKIns's listener callbacks are left out, so scripts cannot reach them through
 * this binding.
 */
#include "sdk/sdk_glue_bindings.h"

#include "platform/script/binding.h"
#include "sdk/orvex_event_handle.h"
#include "sdk/quick_sdk_ins.h"

namespace harbor::sdk {

void bindSdkGlue(script::Domain& domain) {
  using H = OrvexSDKEventHandle;
  // No Singleton property is bound here, unlike GameSDK, so a script needs an existing component
  // to call these on.
  script::bindClass<H>(domain, "OrvexSDKEventHandle")
      .method("onLogin", &H::onLogin)
      .method("onLogoutAction", &H::onLogoutAction)
      .method("onPay", &H::onPay, {"json"})
      .method("onExit", &H::onExit)
      .method("GetGameId", &H::GetGameId)
      .method("onCreatRole", &H::onCreatRole, {"json"})
      .method("onEnterGame", &H::onEnterGame, {"json"})
      .method("onUpdateRoleInfo", &H::onUpdateRoleInfo, {"json"});
  using Q = QuickSDKIns;
  // Names differ slightly from the class above: onLogout against onLogoutAction, GetGameID against
  // GetGameId.
  script::bindClass<Q>(domain, "QuickSDKIns")
      .method("onLogin", &Q::onLogin)
      .method("onLogout", &Q::onLogout)
      .method("onPay", &Q::onPay, {"json"})
      .method("onExit", &Q::onExit)
      .method("GetGameID", &Q::GetGameID)
      .method("onCreatRole", &Q::onCreatRole, {"json"})
      .method("onEnterGame", &Q::onEnterGame, {"json"})
      .method("onUpdateRoleInfo", &Q::onUpdateRoleInfo, {"json"});
}

}  // namespace harbor::sdk
