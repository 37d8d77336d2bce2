#pragma once
// The review container used in review mode: its bundles at their offsets, and the review
// script assembly, dependency table and configuration tables. Main thread only.
// GetDependence and the abc prefix are the names scripts and stored files use.

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "resources/bib_manager.h"

namespace harbor {

class AbcManager : public BibManager {
 public:
  static AbcManager& Singleton();

  void SetConfigName(const std::string& confName);
  // useThis false: review mode off (assembly, tables and offsets dropped); true: loads the
  // review configuration once.
  void Init(bool useThis);
  const std::optional<std::string>& GetDll() const { return dll; }
  const std::string* GetBean(const std::string& beanName) const;
  const std::vector<std::string>* GetDependence(const std::string& resName) const;

  const std::string& configName() const { return m_configName; }

  // Parses a review configuration into this manager (throws TableError when malformed).
  void ParseConfig(std::string_view bytes);

 protected:
  friend struct AbcManagerTestAccess;
  // Back to a fresh instance: every table, setting and cached file forgotten.
  void resetState();
  // The review container's loads report under the container loader's own name.
  const char* loaderName() const override { return "BibManager"; }

 private:
  AbcManager() = default;
  std::string m_configName;
  std::optional<std::string> dll;
  std::map<std::string, std::vector<std::string>> depMap;
  std::map<std::string, std::string> beanMap;
  // The review configuration's bundle stays loaded (the engine refuses a second load), so its
  // bytes are kept for a later Init(true).
  BundlePtr m_configBundle;
  std::optional<std::string> m_configBytes;
};

}  // namespace harbor
