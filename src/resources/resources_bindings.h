#pragma once
// The resource store offered to scripts: PathUtil (paths, names, settings), ConfigManager and
// ResDepManager, ABManager, ABLoader, BibManager, AbcManager, ObbManager, WWWLoader and
// ABDownLoader under `host.*` (the resource cache has its own, res_manager_bindings.h). Called
// once per domain on the main thread, after the engine's bundles are bound. Callbacks accept
// script functions; downloaded bytes reach scripts as strings.

#include "platform/script/domain.h"

namespace harbor {

void bindResources(script::Domain& domain);

}  // namespace harbor
