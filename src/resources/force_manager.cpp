#include "resources/force_manager.h"

#include <filesystem>
#include <fstream>
#include <memory>

#include "core/debuger.h"
#include "platform/engine/stored_tree.h"
#include "resources/path_util.h"
#include "resources/safe_name.h"

namespace harbor {

namespace {

const char* const kSuffixes[] = {PathUtil::UpdateLuaSuffix, PathUtil::UpdateBeanSuffix, PathUtil::UpdateDepSuffix,
                                 PathUtil::UpdateLanguageSuffix};

std::unique_ptr<ForceManager>& instance() {
  static std::unique_ptr<ForceManager> p;
  return p;
}

bool isFile(const std::string& path) {
  std::error_code ec;
  return std::filesystem::is_regular_file(path, ec);
}

bool endsWith(std::string_view s, std::string_view suffix) {
  return s.size() >= suffix.size() && s.substr(s.size() - suffix.size()) == suffix;
}

}  // namespace

ForceManager& ForceManager::Singleton() {
  auto& p = instance();
  if (!p) p.reset(new ForceManager());
  return *p;
}

void ForceManager::resetState() { instance().reset(); }

ForceManager::ForceManager() {
  PathUtil::EnsureSetup();
  const std::string& path = PathUtil::UpdatedConfPath;
  std::error_code ec;
  if (std::filesystem::exists(path, ec)) {
    std::string error;
    auto tree = engine::StoredTree::Load(path, &error);
    if (!tree) Debuger::Err(error + "\n");
    else if (tree->isObject()) json = std::move(*tree);
  }
  for (const char* suffix : kSuffixes) {
    if (!json.contains(suffix)) json.set(suffix, engine::JsonNode::array());
  }
}

void ForceManager::AddUpdateFile(const std::string& name) {
  for (const char* suffix : kSuffixes) {
    if (!endsWith(name, suffix)) continue;
    // Only the trailing suffix goes: "a.bbytes.bbytes" is the pack "a.bbytes".
    std::string entry = name.substr(0, name.size() - std::string_view(suffix).size());
    if (!SafeName::Check(entry, "downloaded pack")) return;
    engine::JsonNode& list = json[suffix];
    if (!list.isArray()) list = engine::JsonNode::array();
    for (const engine::JsonNode& e : list.children()) {
      if (e.text() == entry) return;
    }
    list.add(entry);
    return;
  }
}

void ForceManager::AddUpdateLanguage(const std::string& language) {
  engine::JsonNode& list = json[PathUtil::LanguageConfName];
  if (!list.isArray()) list = engine::JsonNode::array();
  list.add(language);
}

void ForceManager::UpdateEnd() {
  std::string error;
  if (!engine::StoredTree::Save(json, PathUtil::UpdatedConfPath, &error)) {
    Debuger::Err("Failed to save '" + PathUtil::UpdatedConfPath + "': " + error + ".");
  }
}

void ForceManager::Clear() {
  for (const char* suffix : kSuffixes) {
    for (const engine::JsonNode& e : json.get(suffix).children()) {
      if (!SafeName::Check(e.text(), "listed pack")) continue;
      // The pack itself: entries are kept without their suffix.
      std::string path = PathUtil::GetForceABPath(e.text() + suffix);
      if (isFile(path)) std::filesystem::remove(path);
    }
  }
  json = engine::JsonNode::object();
  UpdateEnd();
}

void ForceManager::LoadLua(const PackHandler& func, const std::string& name) { load(PathUtil::UpdateLuaSuffix, func, name); }
void ForceManager::LoadBean(const PackHandler& func, const std::string& name) { load(PathUtil::UpdateBeanSuffix, func, name); }
void ForceManager::LoadDep(const PackHandler& func, const std::string& name) { load(PathUtil::UpdateDepSuffix, func, name); }
void ForceManager::LoadLanguage(const PackHandler& func, const std::string& name) {
  load(PathUtil::UpdateLanguageSuffix, func, name);
}

void ForceManager::load(const std::string& suffix, const PackHandler& func, const std::string& rName) {
  // A copy: a handler may record packs while we walk the list.
  std::vector<std::string> entries;
  for (const engine::JsonNode& e : json.get(suffix).children()) entries.push_back(e.text());
  for (const std::string& entry : entries) {
    if (!rName.empty() && rName != entry) continue;
    if (!SafeName::Check(entry, "listed pack")) continue;
    std::string path = PathUtil::GetForceABPath(entry + suffix);
    if (!isFile(path)) continue;
    try {
      std::ifstream in(path, std::ios::binary);
      std::optional<std::string> bytes(std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>()));
      auto data = PathUtil::Unzip(bytes);
      if (func) func(entry, data);
    } catch (const std::exception& e) {
      Debuger::Err("Failed to load pack '" + entry + suffix + "': " + e.what());
    }
  }
}

std::vector<std::string> ForceManager::LoadLanguageList() const {
  std::vector<std::string> out;
  for (const engine::JsonNode& e : json.get(PathUtil::LanguageConfName).children()) out.push_back(e.text());
  return out;
}

}  // namespace harbor
