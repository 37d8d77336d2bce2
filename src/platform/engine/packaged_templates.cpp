#include "platform/engine/packaged_templates.h"

#include "platform/engine/console_log.h"
#include "platform/engine/packaged_resources.h"

namespace harbor::engine {

std::shared_ptr<SceneTemplate> PackagedTemplates::Load(std::string_view name) {
  // LoadText tries the name as it stands first, so the extension picks the template file only.
  std::optional<std::string> text = PackagedResources::LoadText(std::string(name) + std::string(kExtension));
  if (!text) return nullptr;
  std::string error;
  auto json = JsonNode::parse(*text, &error);
  TemplateNode root;
  if (!json || !TemplateNode::FromJson(*json, root, &error)) {
    ConsoleLog::error("Failed to load template '" + std::string(name) + "': " + error + ".");
    return nullptr;
  }
  return std::make_shared<SceneTemplate>(std::string(name), std::move(*text), std::move(root));
}

}  // namespace harbor::engine
