#include "startup/view_texts.h"

#include "core/debuger.h"
#include "startup/language_config.h"

namespace harbor {

const std::string& ViewTexts::titleStr() { return LanguageConfig::titleStr; }
const std::string& ViewTexts::confirmBtn() { return LanguageConfig::confirmBtn; }
const std::string& ViewTexts::cancelBtn() { return LanguageConfig::cancelBtn; }
const std::string& ViewTexts::centerBtn() { return LanguageConfig::centerBtn; }
const std::string& ViewTexts::neterror() { return LanguageConfig::neterror; }
const std::string& ViewTexts::writeFileFailed() { return LanguageConfig::writeFileFailed; }
const std::string& ViewTexts::foundNewVersion() { return LanguageConfig::foundNewVersion; }
const std::string& ViewTexts::downloadNewVersion() { return LanguageConfig::downloadNewVersion; }
const std::string& ViewTexts::downloadNewVersionParam() { return LanguageConfig::downloadNewVersionParam; }
const std::string& ViewTexts::loadingRes() { return LanguageConfig::loadingRes; }
const std::string& ViewTexts::updatingResParam() { return LanguageConfig::updatingResParam; }
const std::string& ViewTexts::checkForUpdate() { return LanguageConfig::checkForUpdate; }
const std::string& ViewTexts::DefaultLanguage() { return LanguageConfig::DefaultLanguage; }

std::string NumberText(float value) {
  std::string out;
  debuger_detail::append(out, value);
  return out;
}

}  // namespace harbor
