#pragma once
// LanguageConfig: the language of the resources (PathUtil::resLanguage) and the texts of the
// start-up views and dialogs, from the packaged table "language":
//   {"default": <lan>, "editor": <lan>, "lans": [{"lan": <lan>, "title": ..., ...}, ...]}.
// The player's choice is kept in the preference "__Language_Set__". Main thread only.
// Field names are the scripts' and the views' API and are kept as they are spelled.

#include <string>
#include <utility>
#include <vector>

namespace harbor {

class LanguageConfig {
 public:
  // Player preference holding the chosen language.
  static constexpr const char* kLanguageSetKey = "__Language_Set__";

  // The preference holds a non-empty choice.
  static bool LanguageSelected();
  // Makes `language` the resource language, stores the choice and reloads the texts.
  static void SelectLanguage(const std::string& language);
  // Texts from the default language's entry; resLanguage = the saved choice, else the
  // lower-cased default, else the system language. Installs DefaultLanguage as the
  // dependency table's default-language source.
  static void LoadLanguage();

  // Scripts may change it; readers take it through the installed source, never a copy.
  static inline std::string DefaultLanguage;
  static inline std::string EditorLanguage;

  static inline std::string titleStr;
  static inline std::string confirmBtn;
  static inline std::string cancelBtn;
  static inline std::string centerBtn;
  static inline std::string loading;
  static inline std::string retryStr;
  static inline std::string neterror;
  static inline std::string downloadNewVersion;
  static inline std::string downloadNewVersionParam;
  static inline std::string loadingRes;
  static inline std::string updatingRes;
  static inline std::string updatingResParam;
  static inline std::string checkForUpdate;
  static inline std::string writeFileFailed;
  static inline std::string foundNewVersion;
  static inline std::string md5error;

  // Every text field with the table key it is read from, in the table's order.
  static const std::vector<std::pair<const char*, std::string*>>& Texts();

 private:
  friend struct LanguageConfigTestAccess;
  static void reset();
};

}  // namespace harbor
