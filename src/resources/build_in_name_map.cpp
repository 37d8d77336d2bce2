#include "resources/build_in_name_map.h"

#include "core/debuger.h"
#include "platform/engine/packaged_resources.h"
#include "resources/path_util.h"
#include "resources/table_reader.h"

namespace harbor {

void BuildInNameMap::Parse(std::string_view bytes, std::map<std::string, std::string>& out) {
  TableReader r(bytes);
  int32_t n = r.readCount(4);
  for (int32_t i = 0; i < n; ++i) {
    std::string key = r.readString();
    out[key] = r.readString();
  }
}

void BuildInNameMap::loadNameMap() {
  if (!nameMap) nameMap.emplace();
  nameMap->clear();
  std::string resource(PathUtil::NameRefName);
  resource.resize(resource.size() - std::string_view(PathUtil::bytesSuffix).size());
  auto bytes = engine::PackagedResources::LoadText(resource);
  if (!bytes) {
    Debuger::Err("读取资源名对应关系失败");
    return;
  }
  try {
    Parse(*bytes, *nameMap);
  } catch (const std::exception& e) {
    Debuger::Err(std::string("Failed to read name map '") + resource + "': " + e.what() + ".");
    nameMap->clear();
  }
}

std::string BuildInNameMap::GetOrgName(const std::string& realName) {
  if (!nameMap) loadNameMap();
  auto it = nameMap->find(realName);
  return it == nameMap->end() ? realName : it->second;
}

std::string BuildInNameMap::GetRealName(const std::string& fakeName) {
  if (!nameMap) loadNameMap();
  for (const auto& [key, value] : *nameMap) {
    if (value == fakeName) return key;
  }
  return fakeName;
}

}  // namespace harbor
