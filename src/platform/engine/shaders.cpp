/*
 * Asks each loaded bundle in turn for a shader of the given name and returns the first hit.
 */
#include "platform/engine/shaders.h"

#include "platform/engine/bundle.h"

namespace harbor::engine {

std::shared_ptr<Asset> FindShader(std::string_view name) {
  if (name.empty()) return nullptr;
  for (const auto& bundle : Bundle::AllLoaded()) {
    if (auto shader = bundle->LoadAsset(name, AssetType::Shader)) return shader;
  }
  return nullptr;
}

}  // namespace harbor::engine
