#pragma once
// A scene component that loads a scene object from the resource cache when it starts, places it
// under its own object, and gives the reference back when it is destroyed. Registered as the
// template component type "GoLoader" (fields "resName", "layer", "async"). Main thread only.

#include <optional>
#include <string>

#include "platform/engine/bundle_asset.h"
#include "platform/engine/component.h"

namespace harbor {

class GoLoader : public engine::Component {
 public:
  std::string resName;
  // Layer name given to the loaded object and everything below it; empty keeps theirs.
  std::string layer;
  bool async = false;

  bool loaded = false;
  bool killed = false;

  // Makes "GoLoader" buildable from scene-object templates.
  static void RegisterComponentType();

 protected:
  void start() override;
  void onDestroy() override;

 private:
  void onABLoaded(const std::string& res);
  void onResLoaded(const std::string& res, const std::string& depName, std::optional<engine::AssetType> type);
};

}  // namespace harbor
