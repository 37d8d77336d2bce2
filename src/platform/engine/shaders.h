#pragma once
// The engine's shader lookup by name: a shader asset of a loaded bundle. Main thread only.

#include <memory>
#include <string_view>

#include "platform/engine/bundle_asset.h"

namespace harbor::engine {

// The first shader of that name in the loaded bundles (in load order), or null.
std::shared_ptr<Asset> FindShader(std::string_view name);

}  // namespace harbor::engine
