#include "resources/bib_manager.h"

#include <filesystem>

#include "core/debuger.h"
#include "platform/engine/console_log.h"
#include "resources/ab_manager.h"
#include "resources/path_util.h"
#include "resources/res_dep_manager.h"

namespace harbor {

namespace {

bool isFile(const std::string& path) {
  std::error_code ec;
  return std::filesystem::is_regular_file(path, ec);
}

}  // namespace

BibManager& BibManager::Singleton() {
  static BibManager instance;
  return instance;
}

void BibManager::Init(const std::string& path, std::map<std::string, int32_t> bibMap) {
  if (offsetMap) {
    Debuger::Wrn("BibManager已经初始化过了");
    return;
  }
  m_bibPath = path;
  offsetMap = std::move(bibMap);
}

void BibManager::ensureOffsets() {
  if (!offsetMap) ABManager::Singleton();
  if (!offsetMap) offsetMap.emplace();
}

std::string BibManager::ContainerKey(const std::string& name) {
  std::string key = ResDepManager::Singleton().IsDefLanguage(name) ? PathUtil::resLanguage + "/" + name : name;
  key += PathUtil::SuffixFor(key);
  return key;
}

std::optional<int32_t> BibManager::offsetOf(const std::string& key) const {
  if (!offsetMap) return std::nullopt;
  auto it = offsetMap->find(key);
  if (it == offsetMap->end()) return std::nullopt;
  return it->second;
}

bool BibManager::Contains(const std::string& withFolderResName) {
  ensureOffsets();
  std::string key = withFolderResName + std::string(PathUtil::SuffixFor(withFolderResName));
  return offsetMap->count(key) != 0;
}

BundlePtr BibManager::loadRegion(const std::string& key) {
  auto offset = offsetOf(key);
  if (!offset || *offset < 0) return nullptr;
  return engine::Bundle::LoadFromFile(m_bibPath, 0, static_cast<uint64_t>(*offset));
}

BundlePtr BibManager::LoadAssetBundle(const std::string& resName) {
  ensureOffsets();
  return loadRegion(ContainerKey(resName));
}

BundlePtr BibManager::LoadAssetBundle(const std::string& resName, const BundleCallback& onCmp) {
  ensureOffsets();
  std::string key = ContainerKey(resName);
  BundlePtr bundle;
  std::string forceKeyPath = PathUtil::GetForceABPath(key);
  std::string forceNamePath = PathUtil::GetForceABPath(resName);
  if (isFile(forceKeyPath)) {
    engine::ConsoleLog::info(resName + ",强更里面有，用强更的 withFolderResName=" + key);
    bundle = engine::Bundle::LoadFromFile(forceKeyPath);
  } else if (isFile(forceNamePath)) {
    engine::ConsoleLog::info(resName + ",强更里面有，用强更的 ");
    bundle = engine::Bundle::LoadFromFile(forceNamePath);
  } else {
    bundle = loadRegion(key);
  }
  if (onCmp) CallGuarded([&] { onCmp(resName, bundle); });
  return bundle;
}

void BibManager::LoadAssetBundleAsync(const std::string& resName, BundleCallbacks onCmp, ResPriority priority) {
  ensureOffsets();
  std::string key = ContainerKey(resName);
  bool atOnce = priority == ResPriority::Sync || !offsetMap->count(key);
  request(resName, key, std::move(onCmp), priority, atOnce,
          [&] { return LoadAssetBundle(resName, BundleCallback()); });
}

std::shared_ptr<engine::BundleRequest> BibManager::startQueuedLoad(const std::string&, const std::string& key) {
  auto offset = offsetOf(key);
  if (!offset || *offset < 0) return nullptr;
  return engine::Bundle::LoadFromFileAsync(m_bibPath, 0, static_cast<uint64_t>(*offset));
}

std::string BibManager::missingCallbackError(const std::string&, const std::string& key) {
  return std::string(loaderName()) + "加载ab文件，怎么可能没有回调：" + key;
}

void BibManager::resetState() {
  m_bibPath.clear();
  offsetMap.reset();
  toLoadList.clear();
  loadingMap.clear();
  loadingPriMap.clear();
}

}  // namespace harbor
