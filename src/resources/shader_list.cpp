#include "resources/shader_list.h"

#include "platform/engine/shaders.h"

namespace harbor {

std::shared_ptr<engine::Asset> ShaderList::GetShader(const std::string& name) {
  if (!m_built) {
    m_built = true;
    for (const auto& shader : shaders) {
      if (shader) m_map[shader->name()] = shader;
    }
  }
  if (auto it = m_map.find(name); it != m_map.end()) return it->second;
  return engine::FindShader(name);
}

}  // namespace harbor
