#include "startup/language_config.h"

#include <optional>

#include "core/ascii_text.h"
#include "platform/engine/console_log.h"
#include "platform/engine/packaged_resources.h"
#include "platform/engine/prefs.h"
#include "platform/engine/system_language.h"
#include "resources/path_util.h"
#include "resources/res_dep_manager.h"
#include "startup/json_read.h"

namespace harbor {
namespace {

// The system's texts; the logs rely on them word for word.
constexpr const char* kMissingTable = "加载loading语言配置失败";

// The device's language as tables name it: lower case, simplified Chinese as "chinese".
std::string systemLanguageName() {
  engine::SystemLanguage language = engine::Device::systemLanguage();
  if (language == engine::SystemLanguage::ChineseSimplified) language = engine::SystemLanguage::Chinese;
  return AsciiLower(std::string(engine::SystemLanguageName(language)));
}

// The lower-case name of the system language that `name` names (ignoring case); nullopt
// when it names none.
std::optional<std::string> systemLanguageNamed(const std::string& name) {
  auto language = engine::FindSystemLanguage(name);
  if (!language) return std::nullopt;
  return AsciiLower(std::string(engine::SystemLanguageName(*language)));
}

// Without a saved choice, the resources take the system language that the default names.
void fallBackToDefault(const std::string& saved) {
  if (!saved.empty()) return;
  if (auto named = systemLanguageNamed(LanguageConfig::DefaultLanguage)) PathUtil::resLanguage = *named;
}

const engine::JsonNode* findEntry(const engine::JsonNode& lans, const std::string& wanted) {
  for (const auto& entry : lans.children())
    if (entry.isObject() && json_read::Text(entry, "lan") == wanted) return &entry;
  return nullptr;
}

void takeTexts(const engine::JsonNode& entry) {
  for (auto& [key, field] : LanguageConfig::Texts()) *field = json_read::Text(entry, key);
}

}  // namespace

const std::vector<std::pair<const char*, std::string*>>& LanguageConfig::Texts() {
  static const std::vector<std::pair<const char*, std::string*>> texts = {
      {"title", &titleStr},
      {"confirmBtn", &confirmBtn},
      {"cancelBtn", &cancelBtn},
      {"centerBtn", &centerBtn},
      {"loading", &loading},
      {"retry", &retryStr},
      {"neterror", &neterror},
      {"downloadNewVersion", &downloadNewVersion},
      {"downloadNewVersionParam", &downloadNewVersionParam},
      {"loadingRes", &loadingRes},
      {"updatingRes", &updatingRes},
      {"updatingResParam", &updatingResParam},
      {"checkForUpdate", &checkForUpdate},
      {"writeFileFailed", &writeFileFailed},
      {"foundNewVersion", &foundNewVersion},
      {"md5error", &md5error},
  };
  return texts;
}

bool LanguageConfig::LanguageSelected() { return !engine::Prefs::getString(kLanguageSetKey).empty(); }

void LanguageConfig::SelectLanguage(const std::string& language) {
  PathUtil::resLanguage = language;
  engine::Prefs::setString(kLanguageSetKey, language);
  engine::Prefs::save();
  LoadLanguage();
}

void LanguageConfig::LoadLanguage() {
  ResDepManager::DefaultLanguageSource = [] { return LanguageConfig::DefaultLanguage; };
  const std::string saved = engine::Prefs::getString(kLanguageSetKey);
  PathUtil::resLanguage = saved.empty() ? systemLanguageName() : saved;
  std::string wanted = PathUtil::resLanguage;

  auto text = engine::PackagedResources::LoadText("language");
  if (!text) {
    engine::ConsoleLog::error(kMissingTable);
    fallBackToDefault(saved);
    return;
  }
  engine::JsonNode table = json_read::Parse(*text);
  DefaultLanguage = json_read::Text(table, "default");
  EditorLanguage = json_read::Text(table, "editor");
  // The texts follow the default; a saved choice still decides the resources.
  if (!DefaultLanguage.empty()) {
    wanted = AsciiLower(DefaultLanguage);
    if (saved.empty()) PathUtil::resLanguage = wanted;
  }
  const engine::JsonNode& lans = table.get("lans");
  if (!lans.isArray() || lans.size() == 0) {
    fallBackToDefault(saved);
    return;
  }
  const engine::JsonNode* entry = findEntry(lans, wanted);
  engine::ConsoleLog::info("loading语言>" + wanted);
  // A default that names no system language keeps the current choice.
  if (!entry) {
    if (auto named = systemLanguageNamed(DefaultLanguage)) {
      wanted = *named;
      if (saved.empty()) PathUtil::resLanguage = wanted;
      entry = findEntry(lans, wanted);
    }
  }
  if (entry) takeTexts(*entry);
  engine::ConsoleLog::info("使用语言>" + PathUtil::resLanguage);
}

void LanguageConfig::reset() {
  ResDepManager::DefaultLanguageSource = nullptr;
  DefaultLanguage.clear();
  EditorLanguage.clear();
  for (auto& [key, field] : Texts()) field->clear();
}

}  // namespace harbor
