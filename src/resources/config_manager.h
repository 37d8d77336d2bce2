#pragma once
// The configuration tables ("beans"): raw bytes per table name, decoded by the scripts.
// Packaged in the bundle "cb_pkg_711_.bytes" (one text asset per table), overlaid by the
// downloaded ".bbytes" packs; the review container's tables win in review mode. Main thread only.

#include <map>
#include <optional>
#include <string>

namespace harbor {

class ConfigManager {
 public:
  static ConfigManager& Singleton();

  void LoadBeans(bool forceReload);
  std::optional<std::string> GetData(const std::string& name) const;
  std::optional<std::string> LoadBean(const std::string& name);
  void Clear() { byteMap.clear(); }

  std::map<std::string, std::string> byteMap;

 private:
  ConfigManager() = default;
};

}  // namespace harbor
