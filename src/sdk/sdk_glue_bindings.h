#pragma once
// The game-side SDK glue as the scripts see it: OrvexSDKEventHandle's onLogin, onLogoutAction,
// onPay, onExit, GetGameId, onCreatRole, onEnterGame and onUpdateRoleInfo; QuickSDKIns's onLogin, onLogout, onPay, onExit,
// GetGameID, onCreatRole, onEnterGame and onUpdateRoleInfo. JSON (or a bad price) that is not an
// object raises a Lua error in the calling script. Main thread only.

#include "platform/script/domain.h"

namespace harbor::sdk {

void bindSdkGlue(script::Domain& domain);

}  // namespace harbor::sdk
