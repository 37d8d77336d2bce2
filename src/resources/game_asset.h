#pragma once
// One loaded bundle as the resource cache records it: its reference count, the time of its last
// reference, its dependencies, and the asynchronous asset loads in flight. Owned by ResManager's
// table; main thread only.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <unordered_set>
#include <vector>

#include "platform/engine/bundle.h"
#include "resources/res_priority.h"

namespace harbor {

// The answer to an asset request: (bundle name, asset name, asset type).
using ResAssetCallback =
    std::function<void(const std::string& resName, const std::string& depName, std::optional<engine::AssetType> type)>;

// The name scripts and messages use for an asset type.
const char* AssetTypeName(engine::AssetType type);

class GameAsset : public std::enable_shared_from_this<GameAsset> {
 public:
  std::string resName;
  // May go below 0 when more references are returned than taken; callers rely on it.
  int32_t refNum = 0;
  // Game time in seconds of the last reference taken.
  float lastRefTime = 0.0f;
  std::vector<std::string> dependences;
  std::shared_ptr<engine::Bundle> assetBundle;  // null when no source yielded the bundle
  std::unordered_set<std::string> loadedObjMap;
  std::map<std::string, std::vector<ResAssetCallback>> callMap;

  void Init(const std::string& res, std::shared_ptr<engine::Bundle> ab, std::vector<std::string> deps);
  void AddRef();
  void RemoveRef() { --refNum; }

  // The asset depName (of the given type); null, with an error line, when the bundle lacks it.
  std::shared_ptr<engine::Asset> GetAsset(const std::string& depName, std::optional<engine::AssetType> type);
  // Loads depName in the background (holding one reference until it arrives), then calls back;
  // calls back at once when the bundle is null or the asset was loaded before.
  void LoadAsset(const std::string& depName, std::optional<engine::AssetType> type, ResAssetCallback callBack,
                 ResPriority priority);
  void _OnAssetLoaded(const std::string& depName, std::optional<engine::AssetType> type);

  // Gives back the references the loading task took on the dependencies (and, with unloadDep,
  // unloads the dependencies that nothing else holds), unloads the bundle with its objects and
  // clears the record. False, changing nothing, while references are held or while this record
  // is already being unloaded further up the same cascade.
  bool Unload(bool unloadDep);

 private:
  bool m_unloading = false;
};

}  // namespace harbor
