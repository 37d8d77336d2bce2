#include "startup/language_config.h"

#include <optional>

#include <gtest/gtest.h>

#include "resources/path_util.h"
#include "resources/res_dep_manager.h"
#include "support/startup_fixture.h"

namespace harbor {
namespace {

using engine::SystemLanguage;

// A table entry whose texts all name its language ("english-title", ...).
std::string entry(const std::string& lan) {
  return R"({"lan":")" + lan + R"(","title":")" + lan + R"(-title","neterror":")" + lan + R"(-net"})";
}

std::string table(const std::string& def, const std::string& lans) {
  return R"({"default":")" + def + R"(","editor":"ed",)" + lans + "}";
}

class LanguageConfigTest : public ::testing::Test, public testing::StartupFixture {};

TEST_F(LanguageConfigTest, TextsFollowTheDefaultAndResourcesTheSavedChoice) {
  const std::string both = R"("lans":[)" + entry("english") + "," + entry("thai") + "]";
  struct Case {
    const char* name;
    std::string saved;
    SystemLanguage system;
    std::optional<std::string> table;
    const char* title;  // titleStr after loading
    const char* resLanguage;
  } cases[] = {
      {"default, nothing saved", "", SystemLanguage::Thai, table("English", both), "english-title",
       "english"},
      {"saved choice keeps the resources", "thai", SystemLanguage::German, table("English", both),
       "english-title", "thai"},
      {"saved choice without a default", "thai", SystemLanguage::German, table("", both), "thai-title",
       "thai"},
      {"no default: the system language", "", SystemLanguage::Thai, table("", both), "thai-title", "thai"},
      {"simplified Chinese reads as chinese", "", SystemLanguage::ChineseSimplified,
       table("", R"("lans":[)" + entry("chinese") + "]"), "chinese-title", "chinese"},
      {"default in any case", "", SystemLanguage::Thai, table("ENGLISH", both), "english-title", "english"},
      {"default without an entry", "", SystemLanguage::Thai, table("German", both), "", "german"},
      {"default naming no system language", "", SystemLanguage::Thai, table("zh-x", both), "", "zh-x"},
      {"default naming no system language, saved", "thai", SystemLanguage::Thai, table("zh-x", both), "",
       "thai"},
      {"no lans", "", SystemLanguage::Thai, table("English", R"("other":1)"), "", "english"},
      {"empty lans", "thai", SystemLanguage::Thai, table("English", R"("lans":[])"), "", "thai"},
      {"no table", "", SystemLanguage::Thai, std::nullopt, "", "thai"},
      {"no table, saved", "german", SystemLanguage::Thai, std::nullopt, "", "german"},
      {"table that does not parse", "", SystemLanguage::Thai, std::string("{\"default\":"), "", "thai"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    LanguageConfigTestAccess::reset();
    PathUtil::resLanguage = "stale";
    std::filesystem::remove(writeResource("language.json", "x"));
    if (c.table) writeResource("language.json", *c.table);
    if (c.saved.empty()) {
      engine::Prefs::deleteKey(LanguageConfig::kLanguageSetKey);
    } else {
      engine::Prefs::setString(LanguageConfig::kLanguageSetKey, c.saved);
    }
    engine::Device::setSystemLanguage(c.system);
    log.clear();
    LanguageConfig::LoadLanguage();
    EXPECT_EQ(LanguageConfig::titleStr, c.title);
    EXPECT_EQ(PathUtil::resLanguage, c.resLanguage);
    EXPECT_EQ(LanguageConfig::LanguageSelected(), !c.saved.empty());
    if (!c.table) {
      EXPECT_TRUE(log.contains("加载loading语言配置失败"));
      EXPECT_EQ(log.count(engine::LogType::Error), 1u);
    }
  }
}

TEST_F(LanguageConfigTest, EntryTextsAreTakenWholeAndMissingKeysReadEmpty) {
  writeResource("language.json", R"({"default":"english","editor":"chinese","lans":[{"lan":"english",
    "title":"T","confirmBtn":"OK","cancelBtn":"No","centerBtn":"C","loading":"L","retry":"R","neterror":"N",
    "downloadNewVersion":"D","downloadNewVersionParam":"D{0}","loadingRes":"LR","updatingRes":"U",
    "updatingResParam":"U{0}","checkForUpdate":"CU","writeFileFailed":"W","foundNewVersion":"F"}]})");
  LanguageConfig::md5error = "stale";
  LanguageConfig::LoadLanguage();
  EXPECT_EQ(LanguageConfig::DefaultLanguage, "english");
  EXPECT_EQ(LanguageConfig::EditorLanguage, "chinese");
  std::vector<std::string> got;
  for (auto& [key, field] : LanguageConfig::Texts()) got.push_back(*field);
  EXPECT_EQ(got, (std::vector<std::string>{"T", "OK", "No", "C", "L", "R", "N", "D", "D{0}", "LR", "U",
                                           "U{0}", "CU", "W", "F", ""}));
  EXPECT_TRUE(log.contains("loading语言>english"));
  EXPECT_TRUE(log.contains("使用语言>english"));
}

TEST_F(LanguageConfigTest, SelectingALanguageSurvivesItsOwnReload) {
  writeResource("language.json",
                table("English", R"("lans":[)" + entry("english") + "," + entry("thai") + "]"));
  LanguageConfig::LoadLanguage();
  ASSERT_EQ(PathUtil::resLanguage, "english");
  LanguageConfig::SelectLanguage("thai");
  EXPECT_EQ(PathUtil::resLanguage, "thai");
  EXPECT_EQ(LanguageConfig::titleStr, "english-title");
  engine::Prefs::reload();
  EXPECT_TRUE(LanguageConfig::LanguageSelected());
  LanguageConfig::LoadLanguage();  // the next start
  EXPECT_EQ(PathUtil::resLanguage, "thai");
}

TEST_F(LanguageConfigTest, DependencyTableReadsTheCurrentDefaultInLowerCase) {
  writeResource("language.json", table("English", R"("lans":[)" + entry("english") + "]"));
  LanguageConfig::LoadLanguage();
  EXPECT_EQ(ResDepManager::CurrentDefaultLanguage(), "english");
  LanguageConfig::DefaultLanguage = "Thai";  // a script changes it later
  EXPECT_EQ(ResDepManager::CurrentDefaultLanguage(), "thai");
  ResDepManager::DefaultLanguageSource = nullptr;
}

}  // namespace
}  // namespace harbor
