/*
 * Runs the start-up road against a loopback update server and a temporary store, and checks where
 * the road ends, what it stores and what it asks the user. A test writes the version configuration
 * with config(), then run() plays one process start: it resets the singletons and the store, reads
 * the preferences again and pumps frames until the completion callback or the restart dialog.
 * Files and saved preferences last from one run to the next within a test, which is how steps that
 * may happen once per client are checked. Tests that must act in the middle of the road call
 * newProcess() and Start() themselves.
 */
#include "startup/startup_manager.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "platform/engine/json_tree.h"
#include "platform/engine/prefs.h"
#include "platform/engine/stored_tree.h"
#include "resources/ab_manager.h"
#include "resources/force_manager.h"
#include "resources/path_util.h"
#include "startup/application_updater.h"
#include "startup/back_file_list.h"
#include "startup/force_file_list.h"
#include "startup/history_server.h"
#include "startup/local_config.h"
#include "startup/notice.h"
#include "startup/server_list.h"
#include "startup/version_config.h"
#include "support/startup_access.h"
#include "support/ab_manager_test_access.h"
#include "support/force_file_list_test_access.h"
#include "support/http_server.h"
#include "support/store_test_access.h"
#include "support/startup_fixture.h"

namespace harbor {

struct StartupManagerTestAccess {
  static void reset() { StartupManager::reset(); }
};

namespace {

namespace fs = std::filesystem;
using engine::JsonNode;
using engine::Prefs;

// Reads the raw bytes; a missing file gives an empty string, not an error.
std::string readAll(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// A packaged client (app 3, forced resources 1, channel "ch") and its update server, whose
// version configuration each test writes; a run is one process start on the same store.
class StartupManagerTest : public ::testing::Test, public testing::StartupFixture {
 protected:
  // The channel file maps "ch" to "c7", which fills {0} of configUrl, and the tag "t" fills {1}.
  // The result, v/c7/t/v.json, is the path that config() serves, so the two have to change
  // together.
  StartupManagerTest() {
    writeResource("channel.json", R"({"current":"ch","ch":"c7"})");
    writeResource("LocalConfig.json", R"({"formal":{"appVer":"3","forceResVer":1,"fullPackage":false,)"
                                      R"("configTag":"t","configUrl":"v/{0}/{1}/v.json","channelUrl":{"ch":[")" +
                                          server.url("/") + R"("]},"loginUrl":{"ch":[")" + server.url("/") +
                                          R"("]}}})");
    server.serve("/force/2.json", R"({"files":[]})");
    server.serve("/sl", R"({"groups":[]})");
    server.serve("/nt", "notice");
    server.serve("/mark", R"({"ip":"1.2.3.4","auditing":false})");
  }
  // The destructor body runs before the server member and the fixture base are destroyed, so the
  // singletons are reset while both still exist.
  ~StartupManagerTest() override { resetRun(); }

  // The version configuration; `extra` members are added to the default ones.
  void config(const std::string& extra) {
    // The client starts at forced version 1 and this offers 2, so a plain start has a forced
    // update to do; {2} in forceResUrl becomes that version, giving force/2.json. The text in
    // extra goes in before the closing brace and needs no leading comma.
    server.serve("/v/c7/t/v.json", R"({"app":3,"forceRes":2,"forceResUrl":"force/{2}.json",)"
                                   R"("forceDownloadUrl":"f/{{0}}","serverListUrl":"sl","noticeUrl":"nt")" +
                                       (extra.empty() ? "" : "," + extra) + "}");
  }

  // Clears what a process holds in memory. The files stay, or a second run could not see what the
  // first one left.
  static void resetRun() {
    StartupManagerTestAccess::reset();
    ApplicationUpdaterTestAccess::reset();
    BackFileListTestAccess::reset();
    ServerListTestAccess::reset();
    NoticeTestAccess::reset();
    HistoryServerTestAccess::reset();
    ForceFileListTestAccess::reset();
    test::ResetStartup();
  }

  // A new process on the same store.
  void newProcess() {
    resetRun();
    testing::resetStore();
    PathUtil::Setup((root() / "pkg").string(), persistent().string());
    // Goes back to the stored preferences, so a test that sets some before a run has to save them
    // first.
    Prefs::reload();
  }

  // One start: true when the completion callback ran, false when the road stopped at a dialog.
  // storeAlive: the resource store exists before the road starts, as the loading view makes it.
  bool run(bool storeAlive = false) {
    newProcess();
    // A store made now exists while the road deletes files, so a test can check that it drops its
    // records of them.
    if (storeAlive) ABManager::Singleton();
    tip->calls.clear();
    bool done = false;
    StartupManager::Singleton().Start([&] { done = true; });
    // Two things end the wait: completion and the restart dialog. A road that stops at another
    // question, such as the language choice, runs into the time limit and fails here.
    EXPECT_TRUE(web.runUntil([&] { return done || !tip->of("TipForRestartGame").empty(); }, 0.05f));
    return done;
  }

  testing::HttpServer server;
};

TEST_F(StartupManagerTest, RoadEndsWithTheCallbackAndStoresTheServersForcedVersion) {
  config("");
  EXPECT_TRUE(run());
  EXPECT_EQ(StartupManager::Singleton().stopped, StartupManager::Stop::Completed);
  EXPECT_EQ(LocalConfig::Singleton().LocalForceResVersion, 2);
  EXPECT_EQ(tip->of("DisposeView").size(), 1u);
  // These two keys mark the one-time conversions of the local configuration and of the forced
  // records as done; the tests on old text files below depend on them.
  EXPECT_EQ(Prefs::getInt(StartupManager::kLocalConfigVersionKey, -1), 1);
  EXPECT_EQ(Prefs::getInt(StartupManager::kForceFileSaveTypeKey, -1), 1);
  const std::string lines = allLines();
  EXPECT_NE(lines.find("系统语言 > "), std::string::npos);
  EXPECT_NE(lines.find("LocalConfig.Singleton.ConfigUrlList.count=1"), std::string::npos);
  EXPECT_NE(lines.find("最终使用语言>"), std::string::npos);
  EXPECT_EQ(requests(server, "/force/2.json"), 1);
}

TEST_F(StartupManagerTest, MaintenanceTextIsShownAsItStandsAndStopsTheRoad) {
  config(R"("maintain":"<b>Back at 10:00</b> {0}")");
  EXPECT_FALSE(run());
  ASSERT_EQ(tip->of("TipForRestartGame").size(), 1u);
  // The text holds a tag and a {0}, so formatting or escaping it anywhere on the way would show.
  // The road stops before the forced update, hence no request for its list.
  EXPECT_EQ(tip->last("TipForRestartGame")->text, "<b>Back at 10:00</b> {0}");
  EXPECT_EQ(StartupManager::Singleton().stopped, StartupManager::Stop::Maintenance);
  EXPECT_EQ(requests(server, "/force/2.json"), 0);
}

TEST_F(StartupManagerTest, RepairWithRestartRunsOnceAndTheStoreForgetsTheClearedFiles) {
  // A forced file with its record, and a downloaded bundle with its local record.
  writeForce("a.9", "A");
  JsonNode force = JsonNode::object();
  force["a.9"]["md5"] = JsonNode("X");
  ASSERT_TRUE(engine::StoredTree::Save(force, PathUtil::ForceFileListOutPath));
  writeBack("b.9", "B");
  JsonNode local = JsonNode::object();
  local["b.9"]["ver"] = JsonNode(4);
  ASSERT_TRUE(engine::StoredTree::Save(local, PathUtil::BackLocalConfigPath));
  // Saved, so that the coming start reads it; its absence afterwards shows that the preferences
  // were wiped.
  Prefs::setString("keep", "me");
  Prefs::save();
  // Version 5 is above the client's forced version 1, so the order applies. It stays on the server
  // for the second start as well, where the marker keeps the road from stopping at the same dialog
  // again.
  config(R"("repair":{"resVersion":5,"force":true,"back":true,"pref":true,"restart":true,"tip":"restart now"})");
  EXPECT_FALSE(run(true));
  EXPECT_EQ(tip->last("TipForRestartGame")->text, "restart now");
  EXPECT_EQ(StartupManager::Singleton().stopped, StartupManager::Stop::RepairRestart);
  EXPECT_FALSE(fs::exists(persistent() / "abForce" / "a.9"));
  EXPECT_FALSE(fs::exists(persistent() / "ab" / "b.9"));
  EXPECT_FALSE(Prefs::hasKey("keep"));
  EXPECT_EQ(Prefs::getInt(StartupManager::kRepairKey, -1), 1);  // set after the preferences were wiped
  // The store was made before the files went, so null here and -1 on the next line show that its
  // records in memory were dropped too.
  EXPECT_EQ(ABManager::Singleton().FindForceRecord("a.9"), nullptr);
  EXPECT_EQ(ABManager::Singleton().GetLocalVersion("b", "", false), -1);
  EXPECT_NE(allLines().find("修复客户端>"), std::string::npos);

  // After the restart the marker lets the road pass, and that run deletes it.
  EXPECT_TRUE(run());
  EXPECT_FALSE(Prefs::hasKey(StartupManager::kRepairKey));
}

TEST_F(StartupManagerTest, RepairOrderThatIsMalformedOrAlreadyAppliedIsPassed) {
  const struct {
    const char* name;
    const char* repair;
  } cases[] = {
      {"no resVersion", R"("repair":{"all":true,"restart":true})"},
      {"text resVersion", R"("repair":{"resVersion":"x","all":true,"restart":true})"},
      {"local version not below", R"("repair":{"resVersion":1,"all":true,"restart":true})"},
  };
  // Each order asks for everything to be cleared and a restart; if one were obeyed, run() would
  // return false and a.9 would be gone. In the last case 1 is not above the client's forced
  // version, which starts at 1 and reaches 2 with a completed start.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    writeForce("a.9", "A");
    config(c.repair);
    EXPECT_TRUE(run());
    EXPECT_TRUE(fs::exists(persistent() / "abForce" / "a.9"));
  }
}

TEST_F(StartupManagerTest, TextLocalConfigTakesTheStoredFoldersWithItOnce) {
  config("");
  // A stored LocalConfig.json in text form makes the road clear abForce and ab along with it. The
  // first run marks this as done, so the second leaves new.9 alone although the same text is back.
  writeConfig("LocalConfig.json", R"({"formal":{}})");
  writeForce("old.9", "O");
  writeBack("old.9", "O");
  ASSERT_TRUE(run());
  EXPECT_FALSE(fs::exists(persistent() / "abForce" / "old.9"));
  EXPECT_FALSE(fs::exists(persistent() / "ab" / "old.9"));
  // Marked done: the next start leaves a text file alone.
  writeConfig("LocalConfig.json", R"({"formal":{}})");
  writeForce("new.9", "N");
  ASSERT_TRUE(run());
  EXPECT_TRUE(fs::exists(persistent() / "abForce" / "new.9"));
}

TEST_F(StartupManagerTest, TextForceRecordsAreRewrittenOrDroppedOnceAndTheJournalGoes) {
  const struct {
    const char* name;
    std::string text;
    bool kept;
  } cases[] = {
      {"JSON text", R"({"x.9":{"md5":"AB"}})", true},
      {"no JSON", "{not json", false},
      {"empty", "", false},
  };
  config("");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Wiping the preferences removes the mark the pass before has set, so each case converts
    // afresh. The local configuration's mark is put back to keep that other one-time step, which
    // clears folders, out of this test.
    Prefs::deleteAll();
    Prefs::setInt(StartupManager::kLocalConfigVersionKey, 1);
    Prefs::save();
    writeConfig("force.conf", c.text);
    writeConfig("tmpLoaded.conf", "journal");
    ASSERT_TRUE(run());  // start-up goes on either way
    EXPECT_FALSE(fs::exists(persistent() / "config" / "tmpLoaded.conf"));
    auto tree = engine::StoredTree::Load(PathUtil::ForceFileListOutPath);
    // A dropped file loads as null, so the pointer is checked before the tree is asked.
    EXPECT_EQ(tree && tree->contains("x.9"), c.kept);
    if (c.kept) {
      EXPECT_EQ(tree->get("x.9").get("md5").asString(), "AB");
    }
  }
  // Marked done: a text file written now is left alone.
  writeConfig("force.conf", R"({"y":1})");
  ASSERT_TRUE(run());
  // Compared byte for byte, since a rewritten file would hold the same data in another form.
  EXPECT_EQ(readAll(PathUtil::ForceFileListOutPath), R"({"y":1})");
}

TEST_F(StartupManagerTest, MarkCheckAndApplicationCheckBothReportBeforeTheRepairStep) {
  // The maintenance text makes progress visible: its dialog appears as soon as the road gets past
  // the two checks.
  config(R"("markCheck":true,"markUrl":"mark","maintain":"m")");
  const std::string mark = R"({"ip":"1.2.3.4","auditing":false})";
  server.serve("/mark", mark);
  // Holds back the mark's reply, so the application check reports alone and flag stops at 1 of the
  // 2 that flagTotal asks for.
  server.gate("/mark");
  newProcess();
  tip->calls.clear();
  StartupManager& manager = StartupManager::Singleton();
  manager.Start([] {});
  ASSERT_TRUE(web.runUntil([&] { return manager.flag == 1; }, 0.05f));
  // Gives a road that does not wait enough frames to show its dialog.
  web.runFor(1.0f, 0.05f);
  EXPECT_TRUE(tip->of("TipForRestartGame").empty());  // the mark has not reported yet
  EXPECT_EQ(manager.flagTotal, 2);
  server.release("/mark", mark.size());
  ASSERT_TRUE(web.runUntil([&] { return !tip->of("TipForRestartGame").empty(); }, 0.05f));
  EXPECT_EQ(manager.flag, 2);
}

TEST_F(StartupManagerTest, ReviewModeSkipsTheForcedUpdateAndStillStoresItsVersion) {
  config(R"("auditing":true,"markCheck":true,"markUrl":"mark")");
  EXPECT_TRUE(run());
  // The configuration asks for the mark check, but in review mode no mark is requested. Counting
  // it in the total would leave the road waiting for a report that does not come.
  EXPECT_EQ(StartupManager::Singleton().flagTotal, 1);
  EXPECT_EQ(requests(server, "/force/2.json"), 0);
  EXPECT_EQ(requests(server, "/mark"), 0);
  EXPECT_EQ(LocalConfig::Singleton().LocalForceResVersion, 2);
  EXPECT_NE(allLines().find("过审状态跳过ForceFileList更新"), std::string::npos);
}

TEST_F(StartupManagerTest, LanguageIsChosenOnceAndTheChoiceJoinsTheUpdateIndex) {
  config(R"("multiLanguage":[{"lan":"english","desc":"English"},{"lan":"thai","desc":"Thai"}])");
  newProcess();
  tip->calls.clear();
  bool done = false;
  StartupManager::Singleton().Start([&] { done = true; });
  ASSERT_TRUE(web.runUntil([&] { return !tip->of("ShowLanguageSelect").empty(); }, 0.05f));
  EXPECT_FALSE(done);  // the road waits for the choice
  EXPECT_EQ(tip->last("ShowLanguageSelect")->languages.size(), 2u);
  // Answers through the callback the fake dialog recorded; the road resumes from there.
  tip->last("ShowLanguageSelect")->language("thai");
  ASSERT_TRUE(web.runUntil([&] { return done; }, 0.05f));
  auto list = ForceManager::Singleton().LoadLanguageList();
  // Counts the entries, so a language listed twice fails as well as a missing one.
  EXPECT_EQ(std::count(list.begin(), list.end(), "thai"), 1);
  EXPECT_TRUE(LanguageConfig::LanguageSelected());
  // The next start does not ask again.
  EXPECT_TRUE(run());
  EXPECT_TRUE(tip->of("ShowLanguageSelect").empty());
}

TEST_F(StartupManagerTest, ForcedLanguageIsListedOnceOverManyStartsAndUnknownOnesFallBack) {
  writeResource("language.json", R"({"default":"en"})");
  config(R"("language":"fr")");
  // A list that grew on each start would hold "fr" three times.
  for (int i = 0; i < 3; ++i) ASSERT_TRUE(run());
  auto list = ForceManager::Singleton().LoadLanguageList();
  EXPECT_EQ(std::count(list.begin(), list.end(), "fr"), 1);
  // No dependency table lists "fr": the default language is used at the end.
  EXPECT_EQ(PathUtil::resLanguage, LanguageConfig::DefaultLanguage);
}

}  // namespace
}  // namespace harbor
