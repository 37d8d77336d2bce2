#include "resources/abc_manager.h"

#include "core/debuger.h"
#include "resources/ab_manager.h"
#include "resources/dependency_cycles.h"
#include "resources/path_util.h"
#include "resources/table_reader.h"

namespace harbor {

AbcManager& AbcManager::Singleton() {
  static AbcManager instance;
  return instance;
}

void AbcManager::SetConfigName(const std::string& confName) {
  m_configName = confName;
  offsetMap.emplace();
}

void AbcManager::Init(bool useThis) {
  if (!useThis) {
    dll.reset();
    depMap.clear();
    beanMap.clear();
    offsetMap.emplace();
    return;
  }
  if (m_configName.empty()) ABManager::Singleton();
  if (offsetMap && !offsetMap->empty()) return;
  if (m_configName.empty()) return;
  if (!m_configBytes) {
    if (!m_configBundle || !m_configBundle->loaded()) {
      m_configBundle = engine::Bundle::LoadFromFile(PathUtil::GetABBuildinPath(m_configName));
    }
    if (!m_configBundle) return;
    auto asset = m_configBundle->LoadAsset(m_configName, engine::AssetType::Text);
    if (!asset) return;
    m_configBytes = asset->bytes();
  }
  Debuger::Wrn("start init AbcManager");
  try {
    ParseConfig(*m_configBytes);
  } catch (const std::exception& e) {
    Debuger::Err(std::string("Failed to read review configuration '") + m_configName + "': " + e.what() + ".");
    dll.reset();
    depMap.clear();
    beanMap.clear();
    offsetMap.emplace();
  }
}

void AbcManager::ParseConfig(std::string_view bytes) {
  TableReader r(bytes);
  std::string container = r.readString();
  int32_t dllLength = r.readInt();
  if (dllLength < 0) throw TableError("negative dllLength " + std::to_string(dllLength));
  std::optional<std::string> newDll;
  if (dllLength > 0) newDll = r.readBytes(dllLength);
  std::map<std::string, std::vector<std::string>> deps;
  int32_t n = r.readCount(4);
  for (int32_t i = 0; i < n; ++i) {
    std::string name = r.readString();
    int16_t c = r.readShortCount(2);
    std::vector<std::string> list;
    list.reserve(static_cast<size_t>(c));
    for (int16_t j = 0; j < c; ++j) list.push_back(r.readString());
    deps[name] = std::move(list);
  }
  std::map<std::string, std::string> beans;
  n = r.readCount(6);
  for (int32_t i = 0; i < n; ++i) {
    std::string name = r.readString();
    int32_t len = r.readInt();
    beans[name] = r.readBytes(len);
  }
  std::vector<std::string> names;
  names.reserve(deps.size());
  for (const auto& [name, list] : deps) names.push_back(name);
  BreakDependencyCycles(deps, names);
  std::map<std::string, int32_t> offsets;
  n = r.readCount(6);
  for (int32_t i = 0; i < n; ++i) {
    std::string key = r.readString();
    int32_t offset = r.readInt();
    if (offset < 0) throw TableError("negative offset of '" + key + "'");
    offsets[key] = offset;
  }
  m_bibPath = PathUtil::GetABBuildinPath(container);
  dll = std::move(newDll);
  depMap = std::move(deps);
  beanMap = std::move(beans);
  offsetMap = std::move(offsets);
}

const std::string* AbcManager::GetBean(const std::string& beanName) const {
  auto it = beanMap.find(beanName);
  return it == beanMap.end() ? nullptr : &it->second;
}

const std::vector<std::string>* AbcManager::GetDependence(const std::string& resName) const {
  auto it = depMap.find(resName);
  return it == depMap.end() ? nullptr : &it->second;
}

void AbcManager::resetState() {
  BibManager::resetState();
  m_configName.clear();
  dll.reset();
  depMap.clear();
  beanMap.clear();
  if (m_configBundle) m_configBundle->Unload(false);
  m_configBundle.reset();
  m_configBytes.reset();
}

}  // namespace harbor
