#include "startup/local_config.h"

#include <filesystem>
#include <optional>

#include <gtest/gtest.h>

#include "core/debuger_console.h"
#include "platform/engine/stored_tree.h"
#include "resources/ab_manager.h"
#include "support/startup_fixture.h"

namespace harbor {
namespace {

namespace fs = std::filesystem;
using engine::JsonNode;

constexpr const char* kFormalGesture = "1,4,1,4,2";
constexpr const char* kTestGesture = "3,2,3,2,4";

// A packaged configuration: "formal" with prefixes for channel "ch", and a hidden "test" profile.
std::string packagedText(const std::string& appVer, int forceResVer) {
  return R"({"formal":{"appVer":")" + appVer + R"(","forceResVer":)" + std::to_string(forceResVer) +
         R"(,"fullPackage":false,"configTag":"tagP","configUrl":"cfg/{0}/{1}/v.json","cmd":")" + kFormalGesture +
         R"(","channelUrl":{"ch":["http://a/","http://b/"],"other":["http://x/"]},)"
         R"("loginUrl":{"ch":["http://l/"]},"buildInfo":{"buildID":"B77"}},)"
         R"("test":{"appVer":"1","forceResVer":1,"configTag":"tagT","configUrl":"http://t/v.json","cmd":")" +
         kTestGesture + R"("},"bare":{"appVer":"1"}})";
}

JsonNode storedTree(const std::string& appVer, int forceResVer) {
  JsonNode tree = JsonNode::object();
  JsonNode formal = JsonNode::object();
  formal.set("appVer", JsonNode(appVer));
  formal.set("forceResVer", JsonNode(forceResVer));
  formal.set("fullPackage", JsonNode(true));
  formal.set("configTag", JsonNode("tagS"));
  formal.set("configUrl", JsonNode("stored/v.json"));
  JsonNode channel = JsonNode::object();
  JsonNode prefixes = JsonNode::array();
  prefixes.add(JsonNode("http://s/"));
  channel.set("ch", prefixes);
  formal.set("channelUrl", channel);
  tree.set("formal", formal);
  return tree;
}

class LocalConfigTest : public ::testing::Test, public testing::StartupFixture {
 protected:
  LocalConfigTest() { ChannelManager::curChannelName = "ch"; }
  fs::path storedPath() const { return persistent() / "config" / "LocalConfig.json"; }
  void storeTree(const JsonNode& tree) {
    fs::create_directories(storedPath().parent_path());
    ASSERT_TRUE(engine::StoredTree::Save(tree, storedPath()));
  }
  LocalConfig& config() { return LocalConfig::Singleton(); }
};

TEST_F(LocalConfigTest, ChoosesTheProfileFromThePackagedAndStoredCopies) {
  struct Case {
    const char* name;
    std::string packagedAppVer;
    int packagedForceRes;
    std::optional<JsonNode> stored;   // tree in the store
    std::string storedBytes;          // raw bytes in the store instead (damaged copy)
    std::string profile;              // preference; "" = unset
    const char* tag;                  // ConfigTag of the profile in force; "" = none
    bool isNew, isOld;
    int forceRes;
    std::vector<std::string> urls;
  } cases[] = {
      {"first start", "11", 5, std::nullopt, "", "", "tagP", false, false, 5,
       {"http://a/cfg/{0}/{1}/v.json", "http://b/cfg/{0}/{1}/v.json"}},
      {"older package, dotted parts compared as numbers", "2", 5, storedTree("10", 5), "", "", "tagP", false, true, 5,
       {"http://a/cfg/{0}/{1}/v.json", "http://b/cfg/{0}/{1}/v.json"}},
      {"newer package", "11", 5, storedTree("10", 5), "", "", "tagP", true, false, 5,
       {"http://a/cfg/{0}/{1}/v.json", "http://b/cfg/{0}/{1}/v.json"}},
      {"equal versions, higher packaged forced version", "10", 9, storedTree("10", 5), "", "", "tagS", true, false, 5,
       {"http://s/stored/v.json"}},
      {"equal versions, equal forced version", "10.0", 5, storedTree("10", 5), "", "", "tagS", false, false, 5,
       {"http://s/stored/v.json"}},
      {"stored copy without appVer, lower forced version", "11", 5, JsonNode::parse(R"({"formal":{"forceResVer":3}})"),
       "", "", "tagP", true, false, 5, {"http://a/cfg/{0}/{1}/v.json", "http://b/cfg/{0}/{1}/v.json"}},
      {"damaged stored copy", "11", 5, std::nullopt, std::string("\x02\x7f\x7f\x7f", 4), "", "tagP", false, false,
       5, {"http://a/cfg/{0}/{1}/v.json", "http://b/cfg/{0}/{1}/v.json"}},
      {"stored copy in text form", "11", 5, std::nullopt, R"({"formal":{"appVer":"99"}})", "", "tagP", false, false,
       5, {"http://a/cfg/{0}/{1}/v.json", "http://b/cfg/{0}/{1}/v.json"}},
      {"hidden profile with an absolute address", "11", 5, std::nullopt, "", "test", "tagT", false, false, 1,
       {"http://t/v.json"}},
      {"unknown profile name", "11", 5, std::nullopt, "", "nosuch", "", false, false, 0, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    LocalConfigTestAccess::reset();
    fs::remove(storedPath());
    writeResource("LocalConfig.json", packagedText(c.packagedAppVer, c.packagedForceRes));
    if (c.stored) storeTree(*c.stored);
    if (!c.storedBytes.empty()) writeConfig("LocalConfig.json", c.storedBytes);
    if (c.profile.empty()) {
      engine::Prefs::deleteKey(LocalConfig::LOCAL_CONF_KEY);
    } else {
      engine::Prefs::setString(LocalConfig::LOCAL_CONF_KEY, c.profile);
    }
    config().Init();
    EXPECT_EQ(config().ConfigTag, c.tag);
    EXPECT_EQ(config().IsNewApp, c.isNew);
    EXPECT_EQ(config().IsOldApp, c.isOld);
    EXPECT_EQ(config().LocalForceResVersion, c.forceRes);
    EXPECT_EQ(config().ConfigUrlList, c.urls);
    EXPECT_EQ(config().localFake, !c.profile.empty());
    EXPECT_EQ(config().BuildID, "B77");
    EXPECT_TRUE(config().json.isObject());
  }
}

TEST_F(LocalConfigTest, ReadsTheProfileFieldsAndInstallsFullPackage) {
  writeResource("LocalConfig.json", packagedText("11", 5));
  ASSERT_TRUE(ABManager::FullPackage == nullptr || ABManager::FullPackage());
  config().Init();
  EXPECT_EQ(config().LocalAppVersion, 11);
  EXPECT_FALSE(config().FullPackage);
  ASSERT_TRUE(ABManager::FullPackage);
  EXPECT_FALSE(ABManager::FullPackage());
  config().FullPackage = true;  // read through, not copied
  EXPECT_TRUE(ABManager::FullPackage());
  EXPECT_EQ(config().channelUrlList, (std::vector<std::string>{"http://a/", "http://b/"}));
  EXPECT_EQ(config().loginUrlList, (std::vector<std::string>{"http://l/"}));
}

TEST_F(LocalConfigTest, MakesAddressListsFromThePrefixes) {
  struct Case {
    const char* name;
    std::vector<std::string> prefixes;
    const char* suffix;
    std::vector<std::string> expected;
  } cases[] = {
      {"each prefix in order", {"http://a/", "http://b/"}, "v/{0}.json", {"http://a/v/{0}.json", "http://b/v/{0}.json"}},
      {"absolute suffix once", {"http://a/", "http://b/"}, "https://cdn/v.json", {"https://cdn/v.json"}},
      // Kept: an absolute suffix still needs a prefix to be listed.
      {"absolute suffix without prefixes", {}, "http://cdn/v.json", {}},
      // Kept: a missing key reads as "" and expands to the bare prefixes.
      {"empty suffix", {"http://a/", "http://b/"}, "", {"http://a/", "http://b/"}},
      {"suffix never encoded", {"http://a/"}, "x y/{1}?%20", {"http://a/x y/{1}?%20"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    config().channelUrlList = c.prefixes;
    config().loginUrlList = c.prefixes;
    std::vector<std::string> list{"stale"}, login{"stale"};
    config().MakeUrlList(c.suffix, list);
    config().MakeLoginUrlList(c.suffix, login);
    EXPECT_EQ(list, c.expected);
    EXPECT_EQ(login, c.expected);
  }
  config().loginUrlList = {"http://l/"};
  std::vector<std::string> login;
  config().MakeLoginUrlList("u", login);
  EXPECT_EQ(login, (std::vector<std::string>{"http://l/u"}));
}

TEST_F(LocalConfigTest, ChannelUrlFallsBackToTheFirstPrefix) {
  EXPECT_EQ(config().GetChannelUrl(0), "");
  config().channelUrlList = {"a/", "b/"};
  EXPECT_EQ(config().GetChannelUrl(1), "b/");
  EXPECT_EQ(config().GetChannelUrl(2), "a/");
  EXPECT_EQ(config().GetChannelUrl(-1), "a/");
}

TEST_F(LocalConfigTest, SaveStoresTheForcedVersionAndTheNextStartSeesEqualVersions) {
  writeResource("LocalConfig.json", packagedText("11", 5));
  storeTree(storedTree("10", 5));
  config().Init();
  ASSERT_TRUE(config().IsNewApp);
  EXPECT_EQ(config().SaveToLocal(8), LocalConfig::SaveResult::Saved);
  EXPECT_EQ(config().LocalForceResVersion, 8);
  EXPECT_EQ(config().usingJson.get("forceResVer").asInt(), 8);
  auto stored = engine::StoredTree::Load(storedPath());
  ASSERT_TRUE(stored);
  EXPECT_EQ((*stored).get("formal").get("forceResVer").asInt(), 8);
  // The stored file keeps the gestures: the next start registers them from it.
  EXPECT_EQ((*stored).get("formal").get("cmd").asString(), kFormalGesture);

  LocalConfigTestAccess::reset();
  config().Init();
  EXPECT_FALSE(config().IsNewApp);
  EXPECT_FALSE(config().IsOldApp);
  EXPECT_EQ(config().LocalForceResVersion, 8);
}

TEST_F(LocalConfigTest, SaveWithoutConfigurationOrProfileDoesNotFail) {
  EXPECT_EQ(config().SaveToLocal(3), LocalConfig::SaveResult::Skipped);
  writeResource("LocalConfig.json", packagedText("11", 5));
  engine::Prefs::setString(LocalConfig::LOCAL_CONF_KEY, "nosuch");
  config().Init();
  EXPECT_EQ(config().SaveToLocal(3), LocalConfig::SaveResult::Saved);
  EXPECT_TRUE(log.contains("'nosuch'"));
  auto stored = engine::StoredTree::Load(storedPath());
  ASSERT_TRUE(stored);
  EXPECT_FALSE(stored->contains("nosuch"));
  EXPECT_TRUE(tip->calls.empty());
}

TEST_F(LocalConfigTest, SaveWriteFailureLogsAndOpensTheWriteErrorDialog) {
  writeResource("LocalConfig.json", packagedText("11", 5));
  config().Init();
  // A folder where the file should go: the rename into place fails.
  fs::create_directories(storedPath() / "blocker");
  EXPECT_EQ(config().SaveToLocal(4), LocalConfig::SaveResult::WriteFailed);
  EXPECT_TRUE(log.contains("写入磁盘出错 LocalConfig"));
  ASSERT_EQ(tip->of("TipWriteFileError").size(), 1u);
  EXPECT_EQ(tip->last("TipWriteFileError")->seg, "LocalConfig");
  EXPECT_FALSE(tip->last("TipWriteFileError")->yes);
  EXPECT_FALSE(tip->last("TipWriteFileError")->no);  // the second button quits
}

TEST_F(LocalConfigTest, GesturesAreRegisteredAndChooseTheirProfileForTheNextStart) {
  writeResource("LocalConfig.json", packagedText("11", 5));
  config().Init();
  ASSERT_TRUE(Debuger::instance);
  auto& triggers = Debuger::instance->triggerMap;
  ASSERT_EQ(triggers.count(kTestGesture), 1u);
  ASSERT_EQ(triggers.count(kFormalGesture), 1u);
  EXPECT_EQ(triggers.count(""), 0u);  // "bare" has no gesture

  triggers[kTestGesture].front()(kTestGesture);
  EXPECT_TRUE(log.contains("你发现了一个秘密，已切换至fake配置，重启生效,test"));
  engine::Prefs::reload();  // saved, so a fresh launch reads it
  EXPECT_EQ(engine::Prefs::getString(LocalConfig::LOCAL_CONF_KEY), "test");
  EXPECT_EQ(config().ConfigTag, "tagP");  // takes effect at the next start

  config().onFakeTriggerd(kFormalGesture);
  EXPECT_TRUE(log.contains("你已经切回Formal配置，重启生效"));
  EXPECT_EQ(engine::Prefs::getString(LocalConfig::LOCAL_CONF_KEY), "formal");

  config().onFakeTriggerd("9,9");
  EXPECT_EQ(engine::Prefs::getString(LocalConfig::LOCAL_CONF_KEY), "formal");
}

TEST_F(LocalConfigTest, LoggedCopiesLeaveOutTheGestures) {
  writeResource("LocalConfig.json", packagedText("11", 5));
  storeTree(storedTree("11", 5));
  engine::Prefs::setString(LocalConfig::LOCAL_CONF_KEY, "test");
  config().Init();
  config().onFakeTriggerd(kFormalGesture);
  EXPECT_TRUE(log.contains("内部 LocalConfig="));
  EXPECT_TRUE(log.contains("usingJson="));
  EXPECT_TRUE(log.contains("B77"));
  std::string lines = allLines();
  EXPECT_EQ(lines.find(kFormalGesture), std::string::npos) << lines;
  EXPECT_EQ(lines.find(kTestGesture), std::string::npos) << lines;
}

}  // namespace
}  // namespace harbor
