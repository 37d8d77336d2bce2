/*
 * Checks the lookup between system languages and their names, and the process-wide device settings
 * that hold the current language and identifier.
 */
#include "platform/engine/system_language.h"

#include <gtest/gtest.h>

namespace harbor::engine {
namespace {

TEST(SystemLanguage, NamesRoundTripAndLookupIgnoresCase) {
  // Relies on the values running from 0 without gaps and on Unknown being the last; a language
  // placed after it would go untested.
  for (int i = 0; i <= static_cast<int>(SystemLanguage::Unknown); ++i) {
    auto language = static_cast<SystemLanguage>(i);
    SCOPED_TRACE(std::string(SystemLanguageName(language)));
    EXPECT_EQ(FindSystemLanguage(SystemLanguageName(language)), language);
  }
  EXPECT_EQ(SystemLanguageName(SystemLanguage::ChineseSimplified), "ChineseSimplified");
  EXPECT_EQ(FindSystemLanguage("eNgLiSh"), SystemLanguage::English);
  EXPECT_EQ(FindSystemLanguage("chinesesimplified"), SystemLanguage::ChineseSimplified);
  EXPECT_EQ(FindSystemLanguage("zh"), std::nullopt);
  EXPECT_EQ(FindSystemLanguage(""), std::nullopt);
  // Case is the one thing forgiven: spaces are not trimmed and short codes such as "zh" are not
  // names.
  EXPECT_EQ(FindSystemLanguage("English "), std::nullopt);
}

TEST(SystemLanguage, DeviceDefaultsAndSettings) {
  // The settings are static and outlive a test, so they are reset before reading defaults and
  // again at the end.
  Device::reset();
  EXPECT_EQ(Device::systemLanguage(), SystemLanguage::English);
  EXPECT_EQ(Device::uniqueIdentifier(), "");
  Device::setSystemLanguage(SystemLanguage::Thai);
  Device::setUniqueIdentifier("d-1");
  EXPECT_EQ(Device::systemLanguage(), SystemLanguage::Thai);
  EXPECT_EQ(Device::uniqueIdentifier(), "d-1");
  Device::reset();
  EXPECT_EQ(Device::systemLanguage(), SystemLanguage::English);
}

}  // namespace
}  // namespace harbor::engine
