/*
 * Checks the dependency and language tables that ResDepManager builds. package() places tables in
 * the built-in container, writePack and AddUpdateFile add downloaded ones, and LoadDeps combines
 * them with the downloads on top, so packs must be registered before that call. The tests also
 * cover the choice of language variant, the removal of cycles and the refusal of bad names or
 * cut-off tables.
 */
#include "resources/res_dep_manager.h"

#include <gtest/gtest.h>

#include "platform/engine/bundle_writer.h"
#include "resources/table_reader.h"
#include "support/store_fixture.h"
#include "support/store_hex.h"

namespace harbor {
namespace {

using testing::storeHex;
using testing::storeToHex;

// a -> [b, c], b -> []: written by hand from the table layout.
const char* kDepGolden = "00 00 00 02  00 01 61  00 02  00 01 62  00 01 63  00 01 62  00 00";

class ResDepManagerTest : public ::testing::Test {
 protected:
  // Packages the tables as the text asset of their own bundle in the built-in container.
  void package(const std::string& deps, const std::string& languages) {
    std::vector<std::pair<std::string, std::string>> bundles;
    bundles.emplace_back("dc_pkg_711_.bytes",
                         engine::BundleWriter("dc_pkg_711_.bytes").addText("dc_pkg_711_.bytes", deps).bytes());
    // With no language table the bundle is left out altogether, so LoadDeps has to cope with a
    // package that lacks it.
    if (!languages.empty()) {
      bundles.emplace_back("lg_pkg_711_.bytes",
                           engine::BundleWriter("lg_pkg_711_.bytes").addText("lg_pkg_711_.bytes", languages).bytes());
    }
    store.installContainer(bundles);
  }
  testing::StoreFixture store;
  engine::LogCapture log;
  ResDepManager& deps = ResDepManager::Singleton();
};

TEST_F(ResDepManagerTest, WriterMatchesTheHandWrittenTable) {
  EXPECT_EQ(storeToHex(content::DependencyTable({{"a", {"b", "c"}}, {"b", {}}})), storeToHex(storeHex(kDepGolden)));
}

TEST_F(ResDepManagerTest, DownloadedPackReplacesPackagedRecords) {
  package(storeHex(kDepGolden), "");
  store.writePack("patch.dbytes", content::DependencyTable({{"a", {"d"}}, {"n", {"b"}}}));
  ForceManager::Singleton().AddUpdateFile("patch.dbytes");
  deps.LoadDeps(false);
  // A pack replaces the whole list of a record instead of adding to it: a had b and c and now has
  // d alone.
  EXPECT_EQ(*deps.GetDependence("a"), (std::vector<std::string>{"d"}));
  EXPECT_TRUE(deps.GetDependence("b")->empty());
  EXPECT_EQ(*deps.GetDependence("n"), (std::vector<std::string>{"b"}));
  // An unknown name gives null, while b, known but without dependencies, gives an empty list;
  // callers must keep the two apart.
  EXPECT_EQ(deps.GetDependence("z"), nullptr);

  // A reload without force keeps the packaged part and applies the pack again.
  deps.depConfMap["a"] = {"changed"};
  deps.LoadDeps(false);
  EXPECT_EQ(*deps.GetDependence("a"), (std::vector<std::string>{"d"}));

  // The review container's array wins over both.
  AbcManager::Singleton().ParseConfig(content::ReviewConfig("rev.bin", std::nullopt, {{"a", {"r"}}}, {}, {}));
  EXPECT_EQ(*deps.GetDependence("a"), (std::vector<std::string>{"r"}));
}

TEST_F(ResDepManagerTest, LanguagesComeFromThePackageAndTheDownloads) {
  package(storeHex(kDepGolden), content::LanguageTable({"ui_main"}, {"english", "chinese"}));
  store.writePack("fr.lgbytes", content::LanguageTable({"ui_fr"}, {}, false));
  ForceManager::Singleton().AddUpdateFile("fr.lgbytes");
  // The pack lists just the asset names with a variant; the language itself becomes known through
  // this separate call.
  ForceManager::Singleton().AddUpdateLanguage("french");
  deps.LoadDeps(true);
  EXPECT_TRUE(deps.HasLanguage("english"));
  EXPECT_TRUE(deps.HasLanguage("french"));
  EXPECT_FALSE(deps.HasLanguage("german"));
  EXPECT_TRUE(deps.lanaugeConfMap.count("ui_main"));
  EXPECT_TRUE(deps.lanaugeConfMap.count("ui_fr"));
}

// The answer is true when the current language is listed and not the default, and the name has a
// variant.
TEST_F(ResDepManagerTest, IsDefLanguageTruthTable) {
  ResDepManager::DefaultLanguage = "chinese";
  deps.languageList = {"english", "chinese"};
  deps.lanaugeConfMap["ui_main"] = true;
  struct Case {
    const char* language;
    const char* name;
    bool expected;
  } cases[] = {
      {"english", "ui_main", true},   {"english", "ui_other", false}, {"chinese", "ui_main", false},
      {"french", "ui_main", false},   {"", "ui_main", false},         {"english", "", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.language) + "/" + c.name);
    PathUtil::resLanguage = c.language;
    EXPECT_EQ(deps.IsDefLanguage(c.name), c.expected);
  }
}

TEST_F(ResDepManagerTest, DefaultLanguageIsReadThroughTheInstalledSourceInLowerCase) {
  std::string scriptDefault = "Chinese";
  ResDepManager::DefaultLanguage = "english";  // ignored while a source is installed
  ResDepManager::DefaultLanguageSource = [&] { return scriptDefault; };
  deps.languageList = {"english", "chinese"};
  deps.lanaugeConfMap["ui_main"] = true;
  PathUtil::resLanguage = "chinese";
  EXPECT_FALSE(deps.IsDefLanguage("ui_main"));
  // The source is asked again on the next query, so the same question flips: with english as the
  // default, chinese now counts as a variant language.
  scriptDefault = "English";  // changed later: no stale copy
  EXPECT_TRUE(deps.IsDefLanguage("ui_main"));
  // The source captures a local by reference, so it has to be removed before the test returns;
  // without one, DefaultLanguage is used again.
  ResDepManager::DefaultLanguageSource = nullptr;
  EXPECT_EQ(ResDepManager::CurrentDefaultLanguage(), "english");
}

TEST_F(ResDepManagerTest, CyclesInADownloadedTableAreBroken) {
  package(content::DependencyTable({{"p", {"q"}}}), "");
  store.writePack("loop.dbytes", content::DependencyTable({{"x", {"x", "y"}}, {"q", {"p", "y"}}, {"y", {}}}));
  ForceManager::Singleton().AddUpdateFile("loop.dbytes");
  deps.LoadDeps(false);
  EXPECT_EQ(*deps.GetDependence("x"), (std::vector<std::string>{"y"}));
  // Walking from the downloaded record q, the edge back to q closes the cycle.
  EXPECT_EQ(*deps.GetDependence("q"), (std::vector<std::string>{"p", "y"}));
  // The edge dropped is in the packaged record p, although the download closed the loop, since the
  // walk begins at q and meets q again from p.
  EXPECT_TRUE(deps.GetDependence("p")->empty());
  EXPECT_EQ(log.count(engine::LogType::Error), 2u);
  EXPECT_TRUE(log.contains("'x' -> 'x'"));
  EXPECT_TRUE(log.contains("'p' -> 'q'"));
}

// A bad key drops its whole record, a bad dependency just itself. Six names here are refused:
// ../evil, /abs, a/../b, x\y, .. and en/gb, hence at least six errors.
TEST_F(ResDepManagerTest, UnsafeNamesAreSkipped) {
  package(content::DependencyTable({{"../evil", {"a"}}, {"ok", {"a", "/abs", "a/../b", "c"}}}),
          content::LanguageTable({"ui", "x\\y"}, {"english", "..", "en/gb"}));
  deps.LoadDeps(true);
  EXPECT_EQ(deps.GetDependence("../evil"), nullptr);
  EXPECT_EQ(*deps.GetDependence("ok"), (std::vector<std::string>{"a", "c"}));
  EXPECT_EQ(deps.languageList, (std::vector<std::string>{"english"}));
  EXPECT_EQ(deps.lanaugeConfMap.size(), 1u);
  EXPECT_GE(log.count(engine::LogType::Error), 6u);
}

TEST_F(ResDepManagerTest, MalformedTablesAreRefusedWhole) {
  std::string table = content::DependencyTable({{"a", {"b"}}, {"c", {"d"}}});
  for (size_t n = 0; n < table.size(); ++n) {
    SCOPED_TRACE(n);
    EXPECT_THROW(deps.ApplyDependencyTable(table.substr(0, n), "test"), TableError);
  }
  // Prefixes long enough to hold the first record still leave the map empty, so nothing is applied
  // until the whole table has been read.
  EXPECT_TRUE(deps.depConfMap.empty());
  EXPECT_THROW(deps.ApplyDependencyTable(storeHex("7F FF FF FF"), "test"), TableError);  // count past the end
  EXPECT_THROW(deps.ApplyDependencyTable(storeHex("00 00 00 01 00 01 61 FF FF"), "test"), TableError);
}

}  // namespace
}  // namespace harbor
