#pragma once
// The texts the start-up views show, in the current language, and the number form they use.
// Main thread only.

#include <string>

namespace harbor {

struct ViewTexts {
  static const std::string& titleStr();
  static const std::string& confirmBtn();
  static const std::string& cancelBtn();
  static const std::string& centerBtn();
  static const std::string& neterror();
  static const std::string& writeFileFailed();
  static const std::string& foundNewVersion();
  static const std::string& downloadNewVersion();
  static const std::string& downloadNewVersionParam();
  static const std::string& loadingRes();
  static const std::string& updatingResParam();
  static const std::string& checkForUpdate();
  static const std::string& DefaultLanguage();
};

// A single-precision number as the scripts' runtime prints it ("1.5", "1024", "0.1").
std::string NumberText(float value);

}  // namespace harbor
