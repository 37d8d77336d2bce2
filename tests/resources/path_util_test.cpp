/*
 * Checks where PathUtil looks for bundles and how it reads, unscrambles, unpacks and clears them.
 * Three places matter: forced files in abForce, downloaded files in ab and those packaged with the
 * game, preferred in that order by GetABPath. A language folder, the .9 suffix and, for the
 * package, the name map shape the final path. Settings such as the current language and the
 * scrambler key are static, so tests assign them before use, and the StoreFixture supplies the
 * folders on disk.
 */
#include "resources/path_util.h"

#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

#include "platform/engine/bundle_writer.h"
#include "resources/content_writer.h"
#include "support/store_fixture.h"

namespace harbor {
namespace {

namespace fs = std::filesystem;

class PathUtilTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResDepManager::DefaultLanguage = "chinese";
    auto& deps = ResDepManager::Singleton();
    deps.languageList = {"english", "chinese"};
    // ui_main is the one name registered with a language variant; the language cases below turn on
    // this entry.
    deps.lanaugeConfMap["ui_main"] = true;
    persistent = store.persistent().string();
  }
  testing::StoreFixture store;
  engine::LogCapture log;
  std::string persistent;
};

// A language folder is added when the current language is listed, differs from the default and the
// name has a variant. The suffix .9 is added unless the last part of the name contains a dot:
// dir/ab becomes dir/ab.9 and dir/a.b stays.
TEST_F(PathUtilTest, FolderKindsFollowTheSuffixAndLanguageRules) {
  struct Case {
    const char* language;
    const char* name;
    const char* rel;  // after each folder
  } cases[] = {
      {"", "ui_main", "ui_main.9"},
      {"english", "ui_main", "english/ui_main.9"},       // listed, not the default, has a variant
      {"english", "ui_other", "ui_other.9"},             // no variant
      {"chinese", "ui_main", "ui_main.9"},               // the default language
      {"french", "ui_main", "ui_main.9"},                // not a listed language
      {"english", "cb_pkg_711_.bytes", "cb_pkg_711_.bytes"},
      {"", "dir/a.b", "dir/a.b"},
      {"", "dir/ab", "dir/ab.9"},
      {"english", "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.language) + " " + c.name);
    PathUtil::resLanguage = c.language;
    EXPECT_EQ(PathUtil::GetForceABPath(c.name), persistent + "/abForce/" + c.rel);
    EXPECT_EQ(PathUtil::GetBackABPath(c.name), persistent + "/ab/" + c.rel);
    EXPECT_EQ(PathUtil::GetABBuildinPath(c.name), store.assets() + c.rel);
    EXPECT_EQ(PathUtil::GetWWWABBuildInPath(c.name),
              "jar:file://" + (store.root() / "pkg").string() + "!/assets/ab/" + c.rel);
  }
  PathUtil::resLanguage = "english";
  // Server paths get the suffix but no language folder, even with english set and a variant
  // listed.
  EXPECT_EQ(PathUtil::GetServerPath("http://cdn/res/", "ui_main"), "http://cdn/res/ui_main.9");
  EXPECT_EQ(PathUtil::GetServerPath("http://cdn/res/", "a.bytes"), "http://cdn/res/a.bytes");
  EXPECT_EQ(PathUtil::GetConfigPath(), persistent + "/config/");
  EXPECT_EQ(PathUtil::UpdatedConfPath, persistent + "/config/_important.json");
  EXPECT_EQ(PathUtil::BackServerConfigPath, persistent + "/config/server.conf");
  EXPECT_EQ(PathUtil::ForceFileTmpLoadedPath, persistent + "/config/tmpLoaded.conf");
}

TEST_F(PathUtilTest, GetABPathPrefersForcedThenDownloadedThenPackage) {
  store.writeResource("_res_name_ref_map.bytes",
                      content::NameMap({{"ui_x", "zz_packed"}, {"zz_first", "en_main"}, {"english/ui_main", "en_main"}}));
  // The map applies to the package path; the checks further down find downloaded and forced files
  // under the plain name ui_x.9.
  EXPECT_EQ(PathUtil::GetABPath("ui_x", false), store.assets() + "zz_packed.9");
  EXPECT_EQ(PathUtil::GetABPath("ui_y", false), store.assets() + "ui_y.9");
  EXPECT_FALSE(PathUtil::IsInStreamFolder("ui_x"));
  store.writeAsset("ui_x.9", "p");
  EXPECT_TRUE(PathUtil::IsInStreamFolder("ui_x"));
  store.writeBack("ui_x.9", "b");
  EXPECT_EQ(PathUtil::GetABPath("ui_x", false), persistent + "/ab/ui_x.9");
  store.writeForce("ui_x.9", "f");
  EXPECT_EQ(PathUtil::GetABPath("ui_x", false), persistent + "/abForce/ui_x.9");
  // The flag leaves a forced file's path as it is, while a packaged file turns into a jar URL, as
  // shown below.
  EXPECT_EQ(PathUtil::GetABPath("ui_x", true), persistent + "/abForce/ui_x.9");

  PathUtil::resLanguage = "english";
  EXPECT_EQ(PathUtil::GetABPath("ui_main", false), store.assets() + "en_main.9");
  EXPECT_EQ(PathUtil::GetABPath("ui_main", true), "jar:file://" + (store.root() / "pkg").string() + "!/assets/ab/en_main.9");
  // Two keys map to en_main. zz_first wins by its place in the list, although english/ui_main
  // sorts before it.
  EXPECT_EQ(BuildInNameMap::GetRealName("en_main"), "zz_first");  // the first key listed
  EXPECT_EQ(BuildInNameMap::GetRealName("nothing"), "nothing");
}

TEST_F(PathUtilTest, MissingNameMapLeavesNamesUnmapped) {
  EXPECT_EQ(BuildInNameMap::GetOrgName("ui"), "ui");
  EXPECT_TRUE(log.contains("读取资源名对应关系失败"));
}

// Decoding subtracts the key bytes one by one from the data, starting at codeOffset. With offset 2
// and key 1, 2, 3, bytes 2 to 4 go from 10 to 0F, 0E and 0D in hex and the rest stay; 00 minus 1
// wraps to FF.
TEST_F(PathUtilTest, ScramblerChangesOnlyItsWindowInsideTheData) {
  PathUtil::codeKey = std::string("\x01\x02\x03", 3);
  PathUtil::codeOffset = 2;
  struct Case {
    std::string data;
    std::string expected;
  } cases[] = {
      {"\x10\x10\x10\x10\x10\x10", "\x10\x10\x0F\x0E\x0D\x10"},
      {"\x10\x10\x10\x10", "\x10\x10\x0F\x0E"},  // ends inside the window
      {"\x10\x10", "\x10\x10"},                  // shorter than the offset
      {std::string("\x00\x01\x00", 3), std::string("\x00\x01\xFF", 3)},  // wraps modulo 256
  };
  for (Case& c : cases) {
    SCOPED_TRACE(c.expected.size());
    PathUtil::Decode(&c.data);
    EXPECT_EQ(c.data, c.expected);
  }
  PathUtil::Decode(nullptr);

  std::string data = "\x10\x10\x10\x10\x10";
  // The first step decodes the whole string and returns true; the second must end the routine
  // without touching the data, since a second subtraction would damage it.
  auto routine = PathUtil::realDecode(&data);
  EXPECT_TRUE(routine->step());
  EXPECT_EQ(data, "\x10\x10\x0F\x0E\x0D");
  EXPECT_FALSE(routine->step());
  EXPECT_EQ(data, "\x10\x10\x0F\x0E\x0D");
  PathUtil::codeKey = "hb7Qx2";
  PathUtil::codeOffset = 16;
}

TEST_F(PathUtilTest, ClearsKeepTheFoldersAndDoNotFollowLinks) {
  PathUtil::InitPath();
  for (const char* f : {"config", "ab", "abForce"}) EXPECT_TRUE(fs::is_directory(store.persistent() / f)) << f;
  auto outside = store.root() / "outside";
  fs::create_directories(outside / "deep");
  std::ofstream(outside / "keep.txt") << "k";
  std::ofstream(outside / "deep" / "keep2.txt") << "k";
  store.writeForce("a.9", "1");
  store.writeForce("english/b.9", "1");
  store.writeForce("english/sub/c.9", "1");
  // Links sit at the top and one folder down, to folders and to a file. Clearing must remove the
  // links themselves and leave their targets, or files outside the store would be lost.
  fs::create_directory_symlink(outside, store.persistent() / "abForce" / "link");
  fs::create_directory_symlink(outside, store.persistent() / "abForce" / "english" / "link2");
  fs::create_symlink(outside / "keep.txt", store.persistent() / "abForce" / "file_link");
  store.writeConfig("_important.json", "x");
  store.writeConfig("force.conf", "x");
  store.writeConfig("local.conf", "x");
  store.writeBack("d.9", "1");

  // ClearForce also drops _important.json and force.conf from config but leaves local.conf, which
  // goes with ClearBack further down.
  PathUtil::ClearForce();
  EXPECT_TRUE(fs::is_directory(store.persistent() / "abForce"));
  EXPECT_TRUE(fs::is_empty(store.persistent() / "abForce"));
  EXPECT_FALSE(fs::exists(store.persistent() / "config/_important.json"));
  EXPECT_FALSE(fs::exists(store.persistent() / "config/force.conf"));
  EXPECT_TRUE(fs::exists(store.persistent() / "config/local.conf"));
  EXPECT_TRUE(fs::exists(outside / "keep.txt"));
  EXPECT_TRUE(fs::exists(outside / "deep" / "keep2.txt"));

  PathUtil::ClearBack();
  EXPECT_FALSE(fs::exists(store.persistent() / "config/local.conf"));
  EXPECT_TRUE(fs::is_empty(store.persistent() / "ab"));

  store.writeConfig("tmp/x", "1");
  store.writeBack("e.9", "1");
  PathUtil::ClearConfigAndForceAndBack();
  for (const char* f : {"config", "ab", "abForce"}) {
    EXPECT_TRUE(fs::is_directory(store.persistent() / f)) << f;
    EXPECT_TRUE(fs::is_empty(store.persistent() / f)) << f;
  }
  EXPECT_TRUE(fs::exists(outside / "keep.txt"));
}

TEST_F(PathUtilTest, AStoreFolderThatIsALinkIsNotEmptied) {
  auto outside = store.root() / "outside";
  fs::create_directories(outside);
  std::ofstream(outside / "keep.txt") << "k";
  // The link takes the place of ab itself. It needs that name to be free, so InitPath, which
  // creates the folder, is not called first.
  fs::create_directory_symlink(outside, store.persistent() / "ab");
  PathUtil::ClearBack();
  EXPECT_TRUE(fs::exists(outside / "keep.txt"));
  EXPECT_TRUE(log.contains("symbolic link"));
}

TEST_F(PathUtilTest, LoadBytesPrefersTheForcedFileAndAnswersTwice) {
  std::string dc = engine::BundleWriter("dc_pkg_711_.bytes").addText("dc_pkg_711_.bytes", "DEPS").bytes();
  std::string ds = engine::BundleWriter("ds_pkg_711_.bytes").addText("other", "x").bytes();
  content::Container c = content::BuildContainer({{"dc_pkg_711_.bytes", dc}, {"ds_pkg_711_.bytes", ds}});
  store.writeAsset("bib.bin", c.bytes);
  // The list pairs names with offsets by position, so both must follow the order in which
  // BuildContainer was given the bundles.
  store.writeResource("_buildin_res_list.bytes",
                      content::BuildInList("bib.bin", "", {}, {{"dc_pkg_711_.bytes", "M1"}, {"ds_pkg_711_.bytes", "M2"}},
                                           {c.offsets[0].second, c.offsets[1].second}));
  EXPECT_EQ(PathUtil::LoadBytes("dc_pkg_711_.bytes").value_or("-"), "DEPS");
  EXPECT_EQ(PathUtil::LoadBytes("dc_pkg_711_.bytes").value_or("-"), "DEPS");  // the bundle stays loaded
  EXPECT_TRUE(engine::Bundle::IsLoaded("dc_pkg_711_.bytes"));
  EXPECT_FALSE(PathUtil::LoadBytes("ds_pkg_711_.bytes"));  // the bundle lacks the text asset
  EXPECT_TRUE(log.contains("dll LoadBytes dll not exists in forcePath,forcePath=" + persistent +
                           "/abForce/ds_pkg_711_.bytes,LoadAssetBundle"));
  EXPECT_FALSE(PathUtil::LoadBytes("absent.bytes"));

  // A forced file holds the raw bytes rather than a bundle, and it wins although the packaged ds
  // bundle has been tried before.
  store.writeForce("ds_pkg_711_.bytes", "SCRIPTS");
  EXPECT_EQ(PathUtil::LoadBytes("ds_pkg_711_.bytes").value_or("-"), "SCRIPTS");
  EXPECT_TRUE(log.contains("dll LoadBytes dll exists in forcePath,forcePath=" + persistent + "/abForce/ds_pkg_711_.bytes"));
}

TEST_F(PathUtilTest, UnzipUsesThePackPassword) {
  std::string data(100000, 'q');
  EXPECT_EQ(PathUtil::Unzip(content::PasswordPack("t.bytes", data, PathUtil::ByteCode)).value_or(""), data);
  // An absent input just gives an absent result, whereas a wrong password or input that is no
  // archive throws.
  EXPECT_FALSE(PathUtil::Unzip(std::nullopt));
  EXPECT_THROW(PathUtil::Unzip(content::PasswordPack("t.bytes", data, "9999")), std::runtime_error);
  EXPECT_THROW(PathUtil::Unzip(std::string("garbage")), std::runtime_error);
}

}  // namespace
}  // namespace harbor
