#pragma once
// Stand-in until the language table lands: the start-up views' texts as plain fields.

#include <string>

namespace harbor {

struct LanguageConfig {
  static inline std::string DefaultLanguage, EditorLanguage;
  static inline std::string titleStr, confirmBtn, cancelBtn, centerBtn, loading, retryStr, neterror,
      downloadNewVersion, downloadNewVersionParam, loadingRes, updatingRes, updatingResParam, checkForUpdate,
      writeFileFailed, foundNewVersion, md5error;
};

}  // namespace harbor
