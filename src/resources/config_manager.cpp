#include "resources/config_manager.h"

#include <filesystem>

#include "core/debuger.h"
#include "platform/engine/bundle.h"
#include "platform/engine/console_log.h"
#include "resources/ab_manager.h"
#include "resources/abc_manager.h"
#include "resources/bib_manager.h"
#include "resources/force_manager.h"
#include "resources/path_util.h"

namespace harbor {

namespace {

bool isFile(const std::string& path) {
  std::error_code ec;
  return std::filesystem::is_regular_file(path, ec);
}

void overlayPacks(std::map<std::string, std::string>& byteMap) {
  ForceManager::Singleton().LoadBean([&](const std::string& name, const std::optional<std::string>& bytes) {
    if (bytes) byteMap[name] = *bytes;
  });
}

}  // namespace

ConfigManager& ConfigManager::Singleton() {
  static ConfigManager instance;
  return instance;
}

void ConfigManager::LoadBeans(bool forceReload) {
  if (forceReload) byteMap.clear();
  if (byteMap.empty()) {
    std::shared_ptr<engine::Bundle> bundle;
    std::string forcePath = PathUtil::GetForceABPath(PathUtil::ConfigBundleName);
    if (isFile(forcePath)) {
      engine::ConsoleLog::info("ConfigManager::LoadBeans 存在ab包用ab包的");
      bundle = engine::Bundle::LoadFromFile(forcePath);
    } else {
      bundle = BibManager::Singleton().LoadAssetBundle(PathUtil::ConfigBundleName);
    }
    if (!bundle) {
      Debuger::Err("没有配置表");
      return;
    }
    for (const auto& asset : bundle->LoadAllAssets(engine::AssetType::Text)) byteMap[asset->name()] = asset->bytes();
    bundle->Unload(false);
  }
  overlayPacks(byteMap);
  auto md5 = ABManager::Singleton().GetForceFileMD5(PathUtil::ConfigBundleName);
  engine::ConsoleLog::info(std::string("ConfigManager::LoadBeans localmd5=") + md5.value_or(""));
}

std::optional<std::string> ConfigManager::GetData(const std::string& name) const {
  if (const std::string* review = AbcManager::Singleton().GetBean(name)) return *review;
  auto it = byteMap.find(name);
  if (it == byteMap.end()) return std::nullopt;
  return it->second;
}

std::optional<std::string> ConfigManager::LoadBean(const std::string& name) {
  if (const std::string* review = AbcManager::Singleton().GetBean(name)) return *review;
  if (auto it = byteMap.find(name); it != byteMap.end()) return it->second;
  overlayPacks(byteMap);
  if (auto it = byteMap.find(name); it != byteMap.end()) return it->second;
  if (auto bundle = BibManager::Singleton().LoadAssetBundle(PathUtil::ConfigBundleName)) {
    auto asset = bundle->LoadAsset(name, engine::AssetType::Text);
    bundle->Unload(false);
    if (asset) return asset->bytes();
  }
  return std::nullopt;
}

}  // namespace harbor
