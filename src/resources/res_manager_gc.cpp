// ResManager's unloading family and its default policy. Walks never change the table they walk:
// they work on a snapshot, check each record is still the table's, and remove afterwards.

#include <string>
#include <vector>

#include "core/debuger.h"
#include "platform/engine/world.h"
#include "resources/res_manager.h"

namespace harbor {

bool ResManager::_CanGC(const std::string& resName, const GameAsset& asset) const {
  return asset.refNum <= 0 && !constResMap.count(resName);
}

void ResManager::AddConstRes(const std::string& resName) {
  if (resName.empty()) {
    Debuger::Err("ResManager.AddConstRes 资源名字为空");
    return;
  }
  constResMap.insert(resName);
}

void ResManager::RemoveConstRes(const std::string& resName) {
  if (resName.empty()) {
    Debuger::Err("ResManager.RemoveConstRes 资源名字为空");
    return;
  }
  constResMap.erase(resName);
}

void ResManager::GCObj(const std::string& resNameArg) {
  const std::string resName = resNameArg;  // may be a record's own name, cleared by the unload
  if (resName.empty()) {
    Debuger::Err("ResManager.GCObj 资源名字为空");
    return;
  }
  std::shared_ptr<GameAsset> asset = loadedAssetsMap.get(resName);
  if (!asset) {
    Debuger::Wrn("GC资源不在资源列表里：" + resName);
    return;
  }
  if (constResMap.count(resName)) return;
  if (asset->Unload(true)) loadedAssetsMap.erase(resName, asset.get());
}

void ResManager::GCByName(const std::string& name, bool mustEqual, bool gcDep) {
  if (name.empty()) {
    Debuger::Err("ResManager.GCByName 资源名字为空");
    return;
  }
  std::vector<AssetTable::Entry> picked;
  for (const auto& [res, asset] : loadedAssetsMap) {
    if (asset->refNum >= 1 || constResMap.count(res)) continue;
    if (mustEqual ? res == name : res.find(name) != std::string::npos) picked.emplace_back(res, asset);
  }
  for (const auto& [res, asset] : picked) {
    if (loadedAssetsMap.find(res) != asset.get()) continue;  // gone with an earlier cascade
    if (asset->Unload(gcDep)) loadedAssetsMap.erase(res, asset.get());
  }
}

bool ResManager::StepGC(int gcNum) {
  int unloaded = 0;
  std::vector<AssetTable::Entry> removed;
  for (const auto& [res, asset] : loadedAssetsMap.snapshot()) {
    if (unloaded >= gcNum) break;
    if (loadedAssetsMap.find(res) != asset.get() || !_CanGC(res, *asset)) continue;
    if (asset->Unload(false)) {
      ++unloaded;
      removed.emplace_back(res, asset);
    }
  }
  for (const auto& [res, asset] : removed) loadedAssetsMap.erase(res, asset.get());
  return unloaded >= gcNum;
}

void ResManager::GC(bool depGC) {
  // Each pass gives back the dependencies' references; with depGC the passes repeat until
  // nothing more goes.
  for (;;) {
    ClearCache(0);
    int unloaded = 0;
    std::vector<AssetTable::Entry> removed;
    for (const auto& [res, asset] : loadedAssetsMap.snapshot()) {
      if (loadedAssetsMap.find(res) != asset.get() || !_CanGC(res, *asset)) continue;
      if (asset->Unload(false)) {
        ++unloaded;
        removed.emplace_back(res, asset);
      }
    }
    for (const auto& [res, asset] : removed) loadedAssetsMap.erase(res, asset.get());
    if (!depGC || unloaded == 0) return;
  }
}

void ResManager::GCByTime(int gcNum) {
  if (gcTimeList.empty()) gcTimeList = {60.0f, 180.0f, 300.0f, 600.0f};
  const float now = static_cast<float>(engine::Time::time());
  // Whether a bundle may go does not depend on the threshold, and nothing runs while picking:
  // one walk finds the candidates (in table order), the thresholds then walk only those.
  struct Candidate {
    const AssetTable::Entry* entry;
    float idle;
    bool picked;
  };
  std::vector<Candidate> candidates;
  candidates.reserve(loadedAssetsMap.size());
  const bool anyConst = !constResMap.empty();
  for (const auto& entry : loadedAssetsMap) {
    const GameAsset& asset = *entry.second;
    if (asset.refNum >= 1 || !logicMap.count(entry.first) || (anyConst && constResMap.count(entry.first))) continue;
    candidates.push_back({&entry, now - asset.lastRefTime, false});
  }
  std::vector<AssetTable::Entry> picked;
  // The count is checked after each pick and after each threshold, never before the first: a
  // count below zero still lets the longest threshold take one.
  for (auto t = gcTimeList.rbegin(); t != gcTimeList.rend(); ++t) {
    for (Candidate& c : candidates) {
      if (c.picked || !(c.idle > *t)) continue;
      c.picked = true;
      picked.push_back(*c.entry);
      if (static_cast<int>(picked.size()) > gcNum) break;
    }
    if (static_cast<int>(picked.size()) > gcNum) break;
  }
  for (const auto& [res, asset] : picked) {
    if (loadedAssetsMap.find(res) != asset.get()) continue;  // gone with an earlier cascade
    if (asset->Unload(true)) loadedAssetsMap.erase(res, asset.get());
  }
}

void ResManager::_SimpleGCPolicy() {
  ++tryGCNum;
  if (tryGCNum < gcTriggerNum) return;
  tryGCNum = 0;
  ClearCache(5);
  GCByTime(20);
}

void ResManager::DebugAllRefNow() const {
  std::string text = "当前引用计数：----------------------↓↓↓↓--------------------------";
  text += std::to_string(loadedAssetsMap.size());
  for (const auto& [res, asset] : loadedAssetsMap) {
    text += "\nresName:" + res + "\trefNum: " + std::to_string(asset->refNum) + "\tlastRefTime:";
    debuger_detail::append(text, asset->lastRefTime);
  }
  Debuger::Wrn(text);
}

}  // namespace harbor
