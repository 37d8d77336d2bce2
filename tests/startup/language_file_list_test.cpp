#include "startup/language_file_list.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/engine/json_tree.h"
#include "platform/engine/md5.h"
#include "resources/ab_manager.h"
#include "resources/force_manager.h"
#include "resources/path_util.h"
#include "startup/back_file_list.h"
#include "startup/force_file_list.h"
#include "startup/local_config.h"
#include "startup/version_config.h"
#include "support/startup_access.h"
#include "support/ab_manager_test_access.h"
#include "support/force_file_list_test_access.h"
#include "support/http_server.h"
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#include "support/startup_fixture.h"
#pragma GCC diagnostic pop

namespace harbor {

struct LanguageFileListTestAccess {
  static void reset() { LanguageFileList::reset(); }
};

namespace {

namespace fs = std::filesystem;
using engine::JsonNode;

struct Record {
  std::string res;
  int ver = 3;
  int size = 10;
};

std::string listOf(const std::vector<Record>& records) {
  JsonNode arr = JsonNode::array();
  for (const Record& r : records) {
    JsonNode n = JsonNode::object();
    n.set("res", r.res);
    n.set("md5", engine::Md5::hexUpper(r.res));
    n.set("ver", r.ver);
    n.set("size", r.size);
    n.set("level", 1);
    arr.add(std::move(n));
  }
  JsonNode root = JsonNode::object();
  root.set("files", std::move(arr));
  return root.dump();
}

std::string readBytes(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

class LanguageFileListTest : public ::testing::Test, public testing::StartupFixture {
 protected:
  LanguageFileListTest() {
    LanguageFileListTestAccess::reset();
    BackFileListTestAccess::reset();
    ForceFileListTestAccess::reset();
    PathUtil::resLanguage = "en";
    LocalConfig::Singleton().FullPackage = false;
    loader->TimeOut = 1e9f;
    LanguageFileList::Loader = loader.get();
    VersionConfig& config = VersionConfig::Singleton();
    // As the version configuration hands them over: the per-file {0} is still to fill.
    config.ForceDownloadUrlList = {server.url("/force/v{0}/")};
    config.BackDownloadUrlList = {server.url("/back/v{0}/")};
  }
  ~LanguageFileListTest() override {
    LanguageFileListTestAccess::reset();
    BackFileListTestAccess::reset();
    ForceFileListTestAccess::reset();
    LanguageFileList::Loader = nullptr;
  }

  // The forced list as the forced update received it (records of another language only, so
  // it has nothing to fetch itself).
  static void forcedList(const std::vector<Record>& records) {
    ForceFileList& f = ForceFileList::Singleton();
    f.Reset(1);
    f.SetUrlList({"http://127.0.0.1:1/list"});
    const std::string text = listOf(records);
    const WWWLoader::Bytes bytes(text.begin(), text.end());
    f.onLoadCmp("list", true, &bytes);
  }
  static void backList(const std::vector<Record>& records) {
    BackFileList& b = BackFileList::Singleton();
    b.Reset(1);
    b.SetUrlList({"http://127.0.0.1:1/back"});
    const std::string text = listOf(records);
    const WWWLoader::Bytes bytes(text.begin(), text.end());
    b.onLoadCmp("back", true, &bytes);
  }
  static void present(const std::string& name, const std::string& language, int ver) {
    JsonNode r = JsonNode::object();
    r.set("ver", ver);
    ABManagerTestAccess::local(ABManager::Singleton()).set(language + "/" + name, r);
  }
  std::string address(const std::string& path) const { return server.url(path); }

  testing::HttpServer server;
  std::unique_ptr<WWWLoader> loader = std::make_unique<WWWLoader>(root() / "www");
  std::vector<bool> completed;
  std::vector<std::pair<std::int64_t, std::int64_t>> progress;
};

TEST_F(LanguageFileListTest, EntriesAndAddressesStayAlignedWhateverListsAndAddressesExist) {
  struct Case {
    const char* name;
    bool forced, back, backAddress, includeBack;
    bool started;
    std::vector<std::string> addresses;
    int backStartIdx;
  } cases[] = {
      {"forced only", true, true, true, false, true, {"/force/v3/fr/ui.9", "/force/v4/fr/a%20b.lgbytes"}, 2},
      {"with background", true, true, true, true, true,
       {"/force/v3/fr/ui.9", "/force/v4/fr/a%20b.lgbytes", "/back/v5/fr/big.9"}, 2},
      {"no background address", true, true, false, true, true, {"/force/v3/fr/ui.9", "/force/v4/fr/a%20b.lgbytes"}, 2},
      {"no forced list", false, true, true, true, true, {"/back/v5/fr/big.9"}, 0},
      {"no list at all", false, false, true, true, false, {}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ForceFileListTestAccess::reset();
    BackFileListTestAccess::reset();
    LanguageFileListTestAccess::reset();
    if (c.forced) forcedList({{"fr/ui", 3}, {"de/ui", 3}, {"fr/a b.lgbytes", 4}, {"fr/../x", 4}});
    if (c.back) backList({{"fr/big", 5}, {"plain", 5}});
    VersionConfig::Singleton().BackDownloadUrlList = c.backAddress ? std::vector<std::string>{address("/back/v{0}/")}
                                                                   : std::vector<std::string>{};
    LanguageFileList& l = LanguageFileList::Singleton();
    server.gate("/force/v3/fr/ui.9");  // nothing arrives while the case is looked at
    EXPECT_EQ(l.Download("fr", nullptr, nullptr, c.includeBack), c.started);
    std::vector<std::string> expected;
    for (const auto& a : c.addresses) expected.push_back(address(a));
    EXPECT_EQ(l.toDownloadList, expected);
    ASSERT_EQ(l.fileList.size(), l.toDownloadList.size());
    EXPECT_EQ(l.backStartIdx, c.backStartIdx);
  }
  // Without a forced address nothing starts.
  VersionConfig::Singleton().ForceDownloadUrlList.clear();
  EXPECT_FALSE(LanguageFileList::Singleton().Download("fr", nullptr, nullptr, true));
}

TEST_F(LanguageFileListTest, DownloadedFilesAreWrittenToTheForcedFolderAndRegistered) {
  forcedList({{"fr/ui", 3, 2}, {"fr/text.lgbytes", 4, 3}});
  server.serve("/force/v3/fr/ui.9", "UI");
  server.serve("/force/v4/fr/text.lgbytes", "TXT");
  LanguageFileList& l = LanguageFileList::Singleton();
  EXPECT_EQ(l.ServerLanguageResSize("fr", true), 5);
  ASSERT_TRUE(l.Download("fr", [&](bool ok) { completed.push_back(ok); },
                         [&](std::int64_t a, std::int64_t b) { progress.emplace_back(a, b); }, true));
  ASSERT_TRUE(web.runUntil([&] { return !completed.empty(); }));
  EXPECT_EQ(completed, std::vector<bool>{true});
  ASSERT_EQ(progress.size(), 2u);
  EXPECT_EQ(progress.back(), (std::pair<std::int64_t, std::int64_t>{5, 5}));
  const fs::path forced = persistent() / "abForce" / "fr";
  EXPECT_EQ(readBytes(forced / "ui.9"), "UI");
  EXPECT_EQ(readBytes(forced / "text.lgbytes"), "TXT");
  EXPECT_FALSE(fs::exists(persistent() / "ab" / "fr"));
  const JsonNode& index = ForceManager::Singleton().json;
  ASSERT_NE(index.find(".lgbytes"), nullptr);
  EXPECT_EQ(index.find(".lgbytes")->dump(), "[\"text\"]");
  ASSERT_NE(index.find("lg_pkg_711_.bytes"), nullptr);
  EXPECT_EQ(index.find("lg_pkg_711_.bytes")->dump(), "[\"fr\"]");
  EXPECT_EQ(l.ServerLanguageResSize("fr", true), 0);
  // Every target carries the file's version as its version text.
  for (const auto& t : server.targets()) EXPECT_NE(t.find('?'), std::string::npos) << t;
}

TEST_F(LanguageFileListTest, ALanguageAlreadyPresentCompletesAtOnceAndAFailedFileFailsIt) {
  forcedList({{"fr/ui", 3, 2}, {"fr/more", 2, 4}, {"de/ui", 3, 2}});
  present("ui", "fr", 3);
  present("more", "fr", 5);
  LanguageFileList& l = LanguageFileList::Singleton();
  EXPECT_EQ(l.ServerLanguageResSize("fr", false), 0);
  ASSERT_TRUE(l.Download("fr", [&](bool ok) { completed.push_back(ok); }, nullptr, false));
  EXPECT_EQ(completed, std::vector<bool>{true});
  EXPECT_EQ(l.loadedSize, 6);
  EXPECT_TRUE(server.targets().empty());

  completed.clear();
  server.failFirst("/force/v3/de/ui.9", 1, 404);
  ASSERT_TRUE(l.Download("de", [&](bool ok) { completed.push_back(ok); }, nullptr, false));
  ASSERT_TRUE(web.runUntil([&] { return !completed.empty(); }));
  EXPECT_EQ(completed, std::vector<bool>{false});
  const JsonNode* languages = ForceManager::Singleton().json.find("lg_pkg_711_.bytes");
  ASSERT_NE(languages, nullptr);
  EXPECT_EQ(languages->dump(), "[\"fr\"]");
  EXPECT_EQ(server.hits("/force/v3/de/ui.9"), 1);
}

TEST_F(LanguageFileListTest, ASecondDownloadIgnoresLateCompletionsOfTheFirst) {
  forcedList({{"fr/slow", 3, 4}, {"fr/quick", 3, 1}, {"de/ui", 3, 2}});
  server.serve("/force/v3/fr/slow.9", "SLOW");
  server.gate("/force/v3/fr/slow.9");
  server.serve("/force/v3/fr/quick.9", "Q");
  server.serve("/force/v3/de/ui.9", "DE");
  std::vector<bool> first, second;
  LanguageFileList& l = LanguageFileList::Singleton();
  ASSERT_TRUE(l.Download("fr", [&](bool ok) { first.push_back(ok); }, nullptr, false));
  ASSERT_TRUE(web.runUntil([&] { return server.hits("/force/v3/fr/slow.9") == 1; }));
  ASSERT_TRUE(l.Download("de", [&](bool ok) { second.push_back(ok); }, nullptr, false));
  server.release("/force/v3/fr/slow.9", 4);
  ASSERT_TRUE(web.runUntil([&] { return !second.empty(); }));
  web.runFor(1);
  EXPECT_TRUE(first.empty());
  EXPECT_EQ(second, std::vector<bool>{true});
  EXPECT_EQ(l.loadedNum, 1);
  EXPECT_EQ(l.failedNum, 0);
  EXPECT_EQ(l.loadedSize, 2);
  EXPECT_FALSE(fs::exists(persistent() / "abForce" / "fr" / "slow.9"));
}

}  // namespace
}  // namespace harbor
