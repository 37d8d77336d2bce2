/*
 * Tests the index of downloaded packs, an object with one array of names per pack suffix, kept on
 * disk in stored tree form. AddUpdateFile files a name under its suffix, LoadBean passes the
 * content of listed packs to a handler, and Clear deletes those packs and empties the index.
 * UpdateEnd saves the index, and the tests imitate a restart by resetting the singleton, which
 * then reads the file again.
 */
#include "resources/force_manager.h"

#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

#include "platform/engine/stored_tree.h"
#include "support/store_fixture.h"

namespace harbor {
namespace {

namespace fs = std::filesystem;

class ForceManagerTest : public ::testing::Test {
 protected:
  testing::StoreFixture store;
  engine::LogCapture log;
};

std::vector<std::string> list(const engine::JsonNode& json, const char* key) {
  std::vector<std::string> out;
  for (const auto& e : json.get(key).children()) out.push_back(e.text());
  return out;
}

TEST_F(ForceManagerTest, StartsWithAnEmptyArrayPerSuffix) {
  auto& fm = ForceManager::Singleton();
  EXPECT_EQ(fm.json.dump(), R"({".lbytes":[],".bbytes":[],".dbytes":[],".lgbytes":[]})");
  EXPECT_FALSE(fs::exists(PathUtil::UpdatedConfPath));  // nothing saved yet
}

TEST_F(ForceManagerTest, AddUpdateFileRecordsEachPackOnceWithoutItsSuffix) {
  auto& fm = ForceManager::Singleton();
  // Only the last suffix is cut, so a.bbytes.bbytes is recorded as a.bbytes. The names x.txt and
  // bbytes end in no known suffix and are passed over without an error, while ../up.bbytes and
  // .bbytes are refused with one each.
  for (const char* name : {"t1.bbytes", "t1.bbytes", "a.bbytes.bbytes", "x.txt", "d.dbytes", "fr.lgbytes",
                           "s.lbytes", "../up.bbytes", "bbytes", ".bbytes"}) {
    fm.AddUpdateFile(name);
  }
  EXPECT_EQ(list(fm.json, ".bbytes"), (std::vector<std::string>{"t1", "a.bbytes"}));
  EXPECT_EQ(list(fm.json, ".dbytes"), (std::vector<std::string>{"d"}));
  EXPECT_EQ(list(fm.json, ".lgbytes"), (std::vector<std::string>{"fr"}));
  EXPECT_EQ(list(fm.json, ".lbytes"), (std::vector<std::string>{"s"}));
  EXPECT_EQ(log.count(engine::LogType::Error), 2u);  // "../up" and the empty name
}

TEST_F(ForceManagerTest, LanguagesAreListedAsRecordedAndSurviveARestart) {
  auto& fm = ForceManager::Singleton();
  fm.AddUpdateLanguage("english");
  fm.AddUpdateLanguage("english");
  fm.AddUpdateFile("d.dbytes");
  fm.UpdateEnd();
  // Unlike packs, languages are not checked for duplicates, so the repeated name is kept twice.
  EXPECT_EQ(fm.LoadLanguageList(), (std::vector<std::string>{"english", "english"}));
  std::string bytes = testing::readFile(PathUtil::UpdatedConfPath);
  ASSERT_FALSE(bytes.empty());
  EXPECT_EQ(bytes[0], 2);  // stored tree form, an object

  ForceManagerTestAccess::reset();
  auto& again = ForceManager::Singleton();
  EXPECT_EQ(again.LoadLanguageList(), (std::vector<std::string>{"english", "english"}));
  EXPECT_EQ(list(again.json, ".dbytes"), (std::vector<std::string>{"d"}));
}

TEST_F(ForceManagerTest, UnreadableOrNonObjectIndexCountsAsAbsent) {
  // Plain JSON text and cut-off data cannot be decoded, which is logged. An array decodes properly
  // but is not an object, so it is replaced by the empty index without an error.
  struct Case {
    const char* name;
    std::string bytes;
    bool logged;
  } cases[] = {
      {"JSON text", "{\".dbytes\":[\"d\"]}", true},
      {"truncated", std::string("\x02\x01\x00", 3), true},
      {"array root", engine::StoredTree::encode(engine::JsonNode::array()), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    log.clear();
    store.writeConfig("_important.json", c.bytes);
    // The reset has to follow the write, because the index is read when the singleton is next
    // created.
    ForceManagerTestAccess::reset();
    EXPECT_EQ(ForceManager::Singleton().json.dump(), R"({".lbytes":[],".bbytes":[],".dbytes":[],".lgbytes":[]})");
    EXPECT_EQ(log.count(engine::LogType::Error) > 0, c.logged);
  }
}

TEST_F(ForceManagerTest, ClearDeletesThePacksThemselves) {
  auto& fm = ForceManager::Singleton();
  store.writePack("t1.bbytes", "T1");
  store.writePack("d.dbytes", "D");
  // Entries are stored without their suffix, and the bare name t1 leads to this bundle file. Clear
  // must put .bbytes back before deleting, or it would remove the wrong file.
  store.writeForce("t1.9", "a bundle that shares the entry's name");
  store.writeForce("other.bbytes", "not listed");
  fm.AddUpdateFile("t1.bbytes");
  fm.AddUpdateFile("d.dbytes");
  // No such file was written, so Clear also has to cope with a listed pack that is absent from
  // disk.
  fm.AddUpdateFile("gone.dbytes");
  fm.AddUpdateLanguage("english");
  fm.Clear();
  EXPECT_FALSE(fs::exists(PathUtil::GetForceABPath("t1.bbytes")));
  EXPECT_FALSE(fs::exists(PathUtil::GetForceABPath("d.dbytes")));
  EXPECT_TRUE(fs::exists(PathUtil::GetForceABPath("t1")));
  EXPECT_TRUE(fs::exists(PathUtil::GetForceABPath("other.bbytes")));
  // A cleared index has no arrays at all, unlike a new one, which starts with four empty ones.
  EXPECT_EQ(fm.json.dump(), "{}");
  EXPECT_EQ(engine::StoredTree::Load(PathUtil::UpdatedConfPath)->dump(), "{}");
}

TEST_F(ForceManagerTest, LoadSkipsMissingAndBrokenPacksOnly) {
  auto& fm = ForceManager::Singleton();
  store.writePack("a.bbytes", "A");
  store.writeForce("broken.bbytes", "not a zip");
  store.writeForce("wrong.bbytes", content::PasswordPack("wrong.bbytes", "W", "0000"));
  store.writePack("c.bbytes", "C");
  for (const char* n : {"a.bbytes", "missing.bbytes", "broken.bbytes", "wrong.bbytes", "c.bbytes"}) fm.AddUpdateFile(n);
  std::vector<std::string> seen;
  // The record is added before the throw, so c still appears in the list; LoadBean has to catch
  // the exception for the test to go on.
  fm.LoadBean([&](const std::string& name, const std::optional<std::string>& bytes) {
    seen.push_back(name + "=" + bytes.value_or("null"));
    if (name == "c") throw std::runtime_error("handler failed");
  });
  EXPECT_EQ(seen, (std::vector<std::string>{"a=A", "c=C"}));
  EXPECT_EQ(log.count(engine::LogType::Error), 3u);
  EXPECT_TRUE(log.contains("Failed to load pack 'broken.bbytes'"));
  EXPECT_TRUE(log.contains("Failed to load pack 'wrong.bbytes'"));

  seen.clear();
  // The extra argument limits the run to the pack of that name, so a is not handed over again.
  fm.LoadBean([&](const std::string& name, const std::optional<std::string>&) { seen.push_back(name); }, "c");
  EXPECT_EQ(seen, (std::vector<std::string>{"c"}));
}

}  // namespace
}  // namespace harbor
