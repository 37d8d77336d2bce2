#include "resources/go_loader.h"

#include <memory>

#include "core/debuger.h"
#include "platform/engine/instantiate.h"
#include "platform/engine/layers.h"
#include "platform/engine/scene_object.h"
#include "platform/engine/transform.h"
#include "resources/res_manager.h"

namespace harbor {
namespace {

void setLayerBelow(engine::SceneObject& object, int layer) {
  object.setLayer(layer);
  for (engine::Transform* child : object.transform().children()) setLayerBelow(child->sceneObject(), layer);
}

}  // namespace

void GoLoader::RegisterComponentType() {
  engine::ComponentTypes::add("GoLoader", [](const engine::JsonNode& fields) {
    auto loader = std::make_unique<GoLoader>();
    loader->resName = fields.get("resName").asString();
    loader->layer = fields.get("layer").asString();
    loader->async = fields.get("async").asBool();
    return loader;
  });
}

void GoLoader::start() {
  if (resName.empty()) return;
  if (!async) {
    onResLoaded(resName, resName, std::nullopt);
    return;
  }
  // The callbacks may come after this component is gone: they hold it weakly.
  engine::Ref<GoLoader> self(this);
  ResManager::Singleton().Request(
      resName,
      [self](const std::string& res) {
        if (self) self->onABLoaded(res);
      },
      ResPriority::Async, true);
}

void GoLoader::onABLoaded(const std::string& res) {
  if (killed) return;
  engine::Ref<GoLoader> self(this);
  ResManager::Singleton().GetLoadedObjSync(
      res, res, std::nullopt,
      [self](const std::string& r, const std::string& d, std::optional<engine::AssetType> t) {
        if (self) self->onResLoaded(r, d, t);
      },
      static_cast<int>(ResPriority::Async));
}

void GoLoader::onResLoaded(const std::string&, const std::string&, std::optional<engine::AssetType>) {
  if (killed) return;
  loaded = true;
  engine::Ref<GoLoader> self(this);
  engine::Ref<engine::SceneObject> go = ResManager::Singleton().LoadObjSync(resName, "", std::nullopt).go;
  if (!self || !go) return;
  // Parented with its local values (so its local scale stays the template's), then placed at
  // this object's origin.
  go->transform().setParent(&transform(), false);
  go->transform().setLocalPosition(engine::Vec3::zero());
  go->transform().setLocalRotation(engine::Rotation::identity());
  if (!layer.empty()) {
    int index = engine::Layers::NameToLayer(layer);
    if (index < 0) {
      Debuger::Err("Failed to set layer '" + layer + "' on '" + go->name() + "': no layer has that name.");
      return;
    }
    setLayerBelow(*go, index);
  }
}

void GoLoader::onDestroy() {
  killed = true;
  if (loaded) ResManager::Singleton().ReturnObj(resName);
}

}  // namespace harbor
