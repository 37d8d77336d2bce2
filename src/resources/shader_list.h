#pragma once
// A scene component holding the shaders a scene refers to, so that they are found by name
// without a lookup through the loaded bundles. Main thread only.

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/engine/bundle_asset.h"
#include "platform/engine/component.h"

namespace harbor {

class ShaderList : public engine::Component {
 public:
  std::vector<std::shared_ptr<engine::Asset>> shaders;

  // The listed shader of that name (a later entry of a name wins), else the engine's shader of
  // that name, else null. The map is built on first use: later edits of `shaders` are not seen.
  std::shared_ptr<engine::Asset> GetShader(const std::string& name);

 private:
  bool m_built = false;
  std::unordered_map<std::string, std::shared_ptr<engine::Asset>> m_map;
};

}  // namespace harbor
