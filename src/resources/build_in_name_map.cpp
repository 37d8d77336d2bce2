#include "resources/build_in_name_map.h"

#include "core/debuger.h"
#include "platform/engine/packaged_resources.h"
#include "resources/path_util.h"
#include "resources/table_reader.h"

namespace harbor {

void BuildInNameMap::Parse(std::string_view bytes, std::map<std::string, std::string>& out,
                           std::vector<std::string>* order) {
  TableReader r(bytes);
  int32_t n = r.readCount(4);
  for (int32_t i = 0; i < n; ++i) {
    std::string key = r.readString();
    std::string value = r.readString();
    auto [it, added] = out.insert_or_assign(key, std::move(value));
    if (added && order) order->push_back(key);
  }
}

void BuildInNameMap::loadNameMap() {
  if (!nameMap) nameMap.emplace();
  nameMap->clear();
  keyOrder.clear();
  std::string resource(PathUtil::NameRefName);
  resource.resize(resource.size() - std::string_view(PathUtil::bytesSuffix).size());
  auto bytes = engine::PackagedResources::LoadText(resource);
  if (!bytes) {
    Debuger::Err("读取资源名对应关系失败");
    return;
  }
  try {
    Parse(*bytes, *nameMap, &keyOrder);
  } catch (const std::exception& e) {
    Debuger::Err(std::string("Failed to read name map '") + resource + "': " + e.what() + ".");
    nameMap->clear();
    keyOrder.clear();
  }
}

std::string BuildInNameMap::GetOrgName(const std::string& realName) {
  if (!nameMap) loadNameMap();
  auto it = nameMap->find(realName);
  return it == nameMap->end() ? realName : it->second;
}

std::string BuildInNameMap::GetRealName(const std::string& fakeName) {
  if (!nameMap) loadNameMap();
  for (const std::string& key : keyOrder) {
    if (nameMap->at(key) == fakeName) return key;
  }
  return fakeName;
}

}  // namespace harbor
