#pragma once
// Scene-object templates packaged with the application (the engine's built-in resources), by
// resource name: "<name>.template" in the packaged resource folder, holding the JSON text of the
// template's root node (TemplateNode). Kept apart from text assets, so "UpdateUI/PopupPanel"
// names a template and never a text. Main thread only.

#include <memory>
#include <string_view>

#include "platform/engine/bundle_asset.h"

namespace harbor::engine {

class PackagedTemplates {
 public:
  static constexpr std::string_view kExtension = ".template";
  // Null when there is no such template; a file that is no template is logged as an error.
  static std::shared_ptr<SceneTemplate> Load(std::string_view name);
};

}  // namespace harbor::engine
