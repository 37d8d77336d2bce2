#pragma once
// The index of packs downloaded by the forced and language updates ("_important.json", stored
// tree form) and the loading of those packs. Main thread only.
//
// Index: ".lbytes", ".bbytes", ".dbytes", ".lgbytes" -> arrays of pack names without suffix;
// "lg_pkg_711_.bytes" -> languages whose language update finished. Pack n with suffix s lies
// at PathUtil::GetForceABPath(n + s), a zip protected with PathUtil::ByteCode.

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/engine/json_tree.h"

namespace harbor {

class ForceManager {
 public:
  using PackHandler = std::function<void(const std::string& name, const std::optional<std::string>& bytes)>;

  static ForceManager& Singleton();

  void AddUpdateFile(const std::string& name);
  void AddUpdateLanguage(const std::string& language);
  void UpdateEnd();
  void Clear();

  void LoadLua(const PackHandler& func, const std::string& name = {});
  void LoadBean(const PackHandler& func, const std::string& name = {});
  void LoadDep(const PackHandler& func, const std::string& name = {});
  void LoadLanguage(const PackHandler& func, const std::string& name = {});
  // Calls func(entry, unzipped bytes) for each listed pack of the suffix whose file exists
  // (all, or only rName). A pack that cannot be unzipped or handled is logged and skipped.
  void load(const std::string& suffix, const PackHandler& func, const std::string& rName);
  std::vector<std::string> LoadLanguageList() const;

  engine::JsonNode json = engine::JsonNode::object();

 private:
  friend struct ForceManagerTestAccess;
  // Back to a fresh instance: every table, setting and cached file forgotten.
  static void resetState();
  ForceManager();
};

}  // namespace harbor
