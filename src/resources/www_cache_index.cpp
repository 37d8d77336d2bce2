#include "resources/www_cache_index.h"

#include <nlohmann/json.hpp>

#include "resources/safe_name.h"

namespace harbor {

bool ParseCacheIndex(std::string_view text, const std::function<bool(const std::string&)>& acceptName,
                     std::map<std::string, std::string>& versions, std::vector<std::string>& order) {
  nlohmann::json list = nlohmann::json::parse(text, nullptr, false);
  if (!list.is_array()) return false;
  for (const auto& e : list) {
    if (!e.is_object()) continue;
    auto name = e.find("name");
    auto ver = e.find("ver");
    if (name == e.end() || ver == e.end() || !name->is_string() || !ver->is_string()) continue;
    std::string n = name->get<std::string>();
    if (!acceptName(n)) {
      SafeName::Check(n, "cache entry");
      continue;
    }
    if (versions.insert_or_assign(n, ver->get<std::string>()).second) order.push_back(n);
  }
  return true;
}

}  // namespace harbor
