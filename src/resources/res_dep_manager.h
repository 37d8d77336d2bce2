#pragma once
// The bundle dependency table and the language-variant table (which bundles have a variant
// per language, which languages exist). Main thread only.
//
// Dependency table (big-endian): int32 count, count x (string name, int16 depCount,
//   depCount x string dep). Language table: int32 count, count x string name,
//   int32 langCount, langCount x string language (a ".lgbytes" pack holds the first part).
// lanaugeConfMap and GetDependence keep the spellings the scripts call them by.

#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace harbor {

class ResDepManager {
 public:
  static ResDepManager& Singleton();

  // The default language of the resources: DefaultLanguageSource when installed (start-up
  // installs the language handling's value, which scripts may change), else DefaultLanguage.
  static inline std::function<std::string()> DefaultLanguageSource;
  static inline std::string DefaultLanguage;
  // The default language as compared with resLanguage: lower case.
  static std::string CurrentDefaultLanguage();

  void LoadDeps(bool forceReload);
  // The review container's array, else the table's; nullptr when the bundle has none.
  // includeMark has no effect.
  const std::vector<std::string>* GetDependence(const std::string& resName, bool includeMark = false) const;
  // resLanguage is not the default language, is a listed language, and resName has a variant.
  bool IsDefLanguage(std::string_view resName, std::string_view path = {}) const;
  bool HasLanguage(std::string_view language) const;

  // Parsers, also used for downloaded packs; they throw TableError on malformed bytes.
  // Records with an unsafe name are skipped with an error line; a dependency cycle is
  // broken (with an error line) when the records are set over the table.
  void ApplyDependencyTable(std::string_view bytes, std::string_view source);
  void ApplyLanguageTable(std::string_view bytes, bool withLanguages, std::string_view source);

  std::unordered_map<std::string, std::vector<std::string>> depConfMap;
  std::map<std::string, bool, std::less<>> lanaugeConfMap;
  std::vector<std::string> languageList;

 private:
  friend struct ResDepManagerTestAccess;
  // Back to a fresh instance: every table, setting and cached file forgotten.
  void resetState();
  ResDepManager() = default;
  void breakCycles(const std::vector<std::string>& changed);
};

}  // namespace harbor
