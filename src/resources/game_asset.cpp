#include "resources/game_asset.h"

#include <utility>

#include "core/debuger.h"
#include "platform/engine/world.h"
#include "resources/asset_loader.h"
#include "resources/bundle_callbacks.h"
#include "resources/res_manager.h"

namespace harbor {

const char* AssetTypeName(engine::AssetType type) {
  switch (type) {
    case engine::AssetType::Text: return "TextAsset";
    case engine::AssetType::Template: return "SceneObject";
    case engine::AssetType::Sprite: return "Sprite";
    case engine::AssetType::Shader: return "Shader";
    case engine::AssetType::Audio: return "AudioClip";
    case engine::AssetType::Texture: return "Texture";
  }
  return "Object";
}

void GameAsset::Init(const std::string& res, std::shared_ptr<engine::Bundle> ab, std::vector<std::string> deps) {
  resName = res;
  assetBundle = std::move(ab);
  dependences = std::move(deps);
}

void GameAsset::AddRef() {
  ++refNum;
  lastRefTime = static_cast<float>(engine::Time::time());
}

std::shared_ptr<engine::Asset> GameAsset::GetAsset(const std::string& depName, std::optional<engine::AssetType> type) {
  if (!assetBundle) return nullptr;
  std::shared_ptr<engine::Asset> asset;
  if (!type) {
    asset = assetBundle->LoadAsset(depName);
  } else if (*type == engine::AssetType::Sprite) {
    // Sprites share names with their textures: the last sprite of the name wins.
    auto all = assetBundle->LoadAllAssets();
    for (auto it = all.rbegin(); it != all.rend(); ++it) {
      if ((*it)->name() == depName && (*it)->type() == engine::AssetType::Sprite) {
        asset = *it;
        break;
      }
    }
  } else {
    asset = assetBundle->LoadAsset(depName, type);
  }
  loadedObjMap.insert(depName);
  if (!asset) {
    std::string message = resName + " 中不存在资源：" + depName;
    if (type) message += std::string(" >> 类型：") + AssetTypeName(*type);
    Debuger::Err(message);
  }
  return asset;
}

void GameAsset::LoadAsset(const std::string& depName, std::optional<engine::AssetType> type, ResAssetCallback callBack,
                          ResPriority priority) {
  if (assetBundle && !loadedObjMap.count(depName)) {
    callMap[depName].push_back(std::move(callBack));
    AddRef();
    std::weak_ptr<GameAsset> weak = weak_from_this();
    AssetLoader::Singleton().LoadAssetAsync(
        assetBundle, depName, type,
        [weak](const std::string& name, std::optional<engine::AssetType> t) {
          // A record dropped from the table while the asset loaded has nobody left to tell.
          if (auto self = weak.lock()) self->_OnAssetLoaded(name, t);
        },
        priority);
    return;
  }
  if (callBack) CallGuarded([&] { callBack(resName, depName, type); });
}

void GameAsset::_OnAssetLoaded(const std::string& depName, std::optional<engine::AssetType> type) {
  auto keep = shared_from_this();
  RemoveRef();
  loadedObjMap.insert(depName);
  auto it = callMap.find(depName);
  if (it == callMap.end()) return;
  // Callbacks may load more assets of this bundle: take the waiting list out first.
  std::vector<ResAssetCallback> waiting = std::move(it->second);
  callMap.erase(it);
  std::string res = resName;
  for (const auto& cb : waiting) {
    if (cb) CallGuarded([&] { cb(res, depName, type); });
  }
}

bool GameAsset::Unload(bool unloadDep) {
  if (refNum > 0 || m_unloading) return false;
  auto keep = shared_from_this();
  m_unloading = true;
  // The cascade below re-enters the cache: work on a copy of the list.
  const std::vector<std::string> deps = dependences;
  ResManager& cache = ResManager::Singleton();
  for (const std::string& dep : deps) {
    cache.ReturnObj(dep);
    if (unloadDep) cache.GCObj(dep);
  }
  if (assetBundle) assetBundle->Unload(true);
  resName.clear();
  refNum = 0;
  lastRefTime = 0.0f;
  dependences.clear();
  assetBundle.reset();
  callMap.clear();
  loadedObjMap.clear();
  m_unloading = false;
  return true;
}

}  // namespace harbor
