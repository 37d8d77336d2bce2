/*
 * Holds which bundles depend on which, and which bundles have language variants, and answers
 * lookups on both. LoadDeps fills the tables from the built-in packs first and then lays the
 * downloaded ones over them, so a later record replaces an earlier one. Both parsers read all
 * their bytes before changing a table, so malformed input throws and leaves the old data whole.
 * IsDefLanguage combines the variant table, the language list and PathUtil::resLanguage, and the
 * path and expansion file code uses it to choose the language folder.
 */
#include "resources/res_dep_manager.h"

#include <algorithm>
#include <unordered_map>
#include <utility>

#include "core/ascii_text.h"
#include "core/debuger.h"
#include "resources/abc_manager.h"
#include "resources/dependency_cycles.h"
#include "resources/force_manager.h"
#include "resources/path_util.h"
#include "resources/safe_name.h"
#include "resources/table_reader.h"

namespace harbor {

ResDepManager& ResDepManager::Singleton() {
  static ResDepManager instance;
  return instance;
}

void ResDepManager::ApplyDependencyTable(std::string_view bytes, std::string_view source) {
  TableReader r(bytes);
  // The smallest record takes 4 bytes: an empty name's 2-byte prefix and a 2-byte dependency
  // count.
  int32_t count = r.readCount(4);
  std::vector<std::pair<std::string, std::vector<std::string>>> records;
  records.reserve(static_cast<size_t>(count));
  for (int32_t i = 0; i < count; ++i) {
    std::string name = r.readString();
    int16_t n = r.readShortCount(2);
    std::vector<std::string> deps;
    deps.reserve(static_cast<size_t>(n));
    for (int16_t j = 0; j < n; ++j) deps.push_back(r.readString());
    records.emplace_back(std::move(name), std::move(deps));
  }
  std::vector<std::string> changed;
  changed.reserve(records.size());
  depConfMap.reserve(depConfMap.size() + records.size());
  for (auto& [name, deps] : records) {
    if (!SafeName::IsValid(name)) {
      SafeName::Check(name, std::string(source) + " bundle");
      continue;
    }
    // An unsafe dependency is dropped on its own; the bundle keeps the rest of its list.
    std::erase_if(deps, [&](const std::string& d) {
      return !SafeName::IsValid(d) && !SafeName::Check(d, std::string(source) + " dependency");
    });
    changed.push_back(name);
    // Replaces the whole list instead of merging: if "a" had [b] and the new record says [c], only
    // [c] remains.
    depConfMap[name] = std::move(deps);
  }
  // Runs after all records are in, since a cycle may close through a later record. The changed
  // names are enough to start from, because a new cycle must pass through one of them.
  breakCycles(changed);
}

void ResDepManager::ApplyLanguageTable(std::string_view bytes, bool withLanguages, std::string_view source) {
  TableReader r(bytes);
  int32_t count = r.readCount(2);
  std::vector<std::string> names;
  names.reserve(static_cast<size_t>(count));
  for (int32_t i = 0; i < count; ++i) names.push_back(r.readString());
  std::vector<std::string> languages;
  // Without this part only variant names are added and languageList stays as it was.
  if (withLanguages) {
    int32_t n = r.readCount(2);
    for (int32_t i = 0; i < n; ++i) languages.push_back(r.readString());
  }
  for (auto& name : names) {
    if (SafeName::IsValid(name) || SafeName::Check(name, std::string(source) + " bundle")) lanaugeConfMap[name] = true;
  }
  for (auto& lang : languages) {
    // A language names a sub-folder: one plain segment.
    if (SafeName::Check(lang, std::string(source) + " language") && lang.find('/') == std::string::npos) {
      languageList.push_back(lang);
    } else if (SafeName::IsValid(lang)) {
      // Reached for a name that is valid as a path but has a slash, such as "en/us", which would
      // name nested folders.
      Debuger::Err("Failed to use " + std::string(source) + " language '" + lang + "': unsafe name.");
    }
  }
}

void ResDepManager::breakCycles(const std::vector<std::string>& changed) { BreakDependencyCycles(depConfMap, changed); }

void ResDepManager::LoadDeps(bool forceReload) {
  if (forceReload) depConfMap.clear();
  // The built-in table is read only into an empty map, so a plain repeat call keeps what is there
  // and just applies the downloaded packs again.
  if (depConfMap.empty()) {
    if (auto bytes = PathUtil::LoadBytes(PathUtil::BuildinDepConfName)) {
      try {
        ApplyDependencyTable(*bytes, PathUtil::BuildinDepConfName);
      } catch (const std::exception& e) {
        Debuger::Err(std::string("Failed to read dependency table '") + PathUtil::BuildinDepConfName + "': " + e.what() + ".");
      }
    }
  }
  ForceManager::Singleton().LoadDep([this](const std::string& name, const std::optional<std::string>& bytes) {
    // This callback has no handler of its own here, so a TableError passes into ForceManager's
    // LoadDep.
    if (bytes) ApplyDependencyTable(*bytes, name + PathUtil::UpdateDepSuffix);
  });
  if (forceReload) lanaugeConfMap.clear();
  if (lanaugeConfMap.empty()) {
    if (auto bytes = PathUtil::LoadBytes(PathUtil::LanguageConfName)) {
      try {
        ApplyLanguageTable(*bytes, true, PathUtil::LanguageConfName);
      } catch (const std::exception& e) {
        Debuger::Err(std::string("Failed to read language table '") + PathUtil::LanguageConfName + "': " + e.what() + ".");
      }
      // Sits after the handler, so downloaded languages are added even when the built-in table
      // could not be parsed, but not when its pack was absent.
      for (auto& lang : ForceManager::Singleton().LoadLanguageList()) {
        if (SafeName::Check(lang, "downloaded language") && lang.find('/') == std::string::npos) languageList.push_back(lang);
      }
    }
  }
  ForceManager::Singleton().LoadLanguage([this](const std::string& name, const std::optional<std::string>& bytes) {
    if (bytes) ApplyLanguageTable(*bytes, false, name + PathUtil::UpdateLanguageSuffix);
  });
}

const std::vector<std::string>* ResDepManager::GetDependence(const std::string& resName, bool) const {
  if (auto review = AbcManager::Singleton().GetDependence(resName)) return review;
  // The returned pointer leads into the table: a later record for the same bundle changes the list
  // behind it, and clearing the table ends its life.
  auto it = depConfMap.find(resName);
  return it == depConfMap.end() ? nullptr : &it->second;
}

std::string ResDepManager::CurrentDefaultLanguage() {
  // An installed source wins even when it returns an empty string.
  return AsciiLower(DefaultLanguageSource ? DefaultLanguageSource() : DefaultLanguage);
}

bool ResDepManager::IsDefLanguage(std::string_view resName, std::string_view) const {
  const std::string& lang = PathUtil::resLanguage;
  // Case is ignored here, so "EN" equals a default of "en"; the list search below needs the exact
  // spelling.
  if (AsciiLower(lang) == CurrentDefaultLanguage()) return false;
  if (std::find(languageList.begin(), languageList.end(), lang) == languageList.end()) return false;
  // The match is exact, so resName must come as the table spells it, without an added language
  // folder.
  return lanaugeConfMap.find(resName) != lanaugeConfMap.end();
}

bool ResDepManager::HasLanguage(std::string_view language) const {
  return std::find(languageList.begin(), languageList.end(), language) != languageList.end();
}

// The static DefaultLanguageSource and DefaultLanguage are left as they are.
void ResDepManager::resetState() {
  depConfMap.clear();
  lanaugeConfMap.clear();
  languageList.clear();
}

}  // namespace harbor
