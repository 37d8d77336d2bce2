#pragma once
// The resource cache offered to scripts: ResManager, ResPriority, GoLoader and ShaderList (and
// the engine's scene objects and assets as far as these hand them out). Called once per domain
// on the main thread, before the script entry runs. Callbacks accept script functions.
//
// Asset types reach scripts as the numbers of engine.AssetType (nil: any type by name).

#include "platform/script/domain.h"

namespace harbor {

void bindResourceCache(script::Domain& domain);

}  // namespace harbor
