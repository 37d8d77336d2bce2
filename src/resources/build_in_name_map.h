#pragma once
// Maps a bundle's name (as the loaders form it) to the name it is stored under in the
// package. Read once from the packaged resource "_res_name_ref_map". Main thread only.
// Format, big-endian: int32 count, count x (string key, string value).

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace harbor {

class BuildInNameMap {
 public:
  static std::string GetOrgName(const std::string& realName);
  static std::string GetRealName(const std::string& fakeName);
  static void loadNameMap();

  // Parses the map's bytes into out, appending new keys to order when given (throws TableError).
  static void Parse(std::string_view bytes, std::map<std::string, std::string>& out,
                    std::vector<std::string>* order = nullptr);

  static inline std::optional<std::map<std::string, std::string>> nameMap;
  // Keys in the order the resource lists them (GetRealName answers the first match).
  static inline std::vector<std::string> keyOrder;
};

}  // namespace harbor
