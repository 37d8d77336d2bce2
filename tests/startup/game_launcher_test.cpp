#include "startup/game_launcher.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/debuger.h"
#include "platform/engine/bundle_writer.h"
#include "platform/engine/console_log.h"
#include "platform/engine/md5.h"
#include "platform/engine/stored_tree.h"
#include "platform/engine/world.h"
#include "resources/ab_manager.h"
#include "resources/abc_manager.h"
#include "resources/path_util.h"
#include "support/store_fixture.h"
#include "support/store_test_access.h"
#include "support/virtual_world.h"

namespace harbor {
namespace {

using engine::JsonNode;

// Records what the hand-over hands it; each step can be made to fail.
struct RecordingHost : ScriptHost {
  std::string pack;
  int binds = 0;
  int entries = 0;
  bool debugMode = false;
  std::string launcherName;
  bool failBind = false;
  bool CreateDomain(std::string_view bytes, std::string*) override {
    pack = std::string(bytes);
    return true;
  }
  bool Bind(std::string* error) override {
    ++binds;
    if (failBind) *error = "bind step engine failed: boom";
    return !failBind;
  }
  bool InvokeInitialize(engine::SceneObject& launcher, bool debug, std::string*) override {
    ++entries;
    launcherName = launcher.name();
    debugMode = debug;
    return true;
  }
};

class GameLauncherTest : public ::testing::Test, public testing::StoreFixture {
 protected:
  GameLauncherTest() {
    host = std::make_shared<RecordingHost>();
    GameLauncher::Host = host;
    Debuger::reset();
    Debuger::logToConsole = true;
  }
  ~GameLauncherTest() override {
    GameLauncher::Host = nullptr;
    Debuger::reset();
  }

  // The first scene in debug mode: the hand-over runs during creation.
  GameLauncher& create() {
    auto object = world.world().createObject("GameLauncher");
    object->setActive(false);
    GameLauncher& launcher = object->addComponent<GameLauncher>();
    launcher.debugMode = true;
    object->setActive(true);
    return launcher;
  }

  std::vector<std::string> lines() const {
    std::vector<std::string> out;
    for (const auto& e : log.entries()) out.push_back(e.text);
    for (const auto& l : Debuger::logList) out.push_back(l.msg);
    return out;
  }

  engine::LogCapture log;
  testing::VirtualWorld world;
  std::shared_ptr<RecordingHost> host;
};

TEST_F(GameLauncherTest, DebugModeHandsOverAtOnceWithThePackagedScriptsInTheLoggedOrder) {
  installContainer({{"ds_pkg_711_.bytes", engine::BundleWriter("ds_pkg_711_.bytes").addText("ds_pkg_711_.bytes", "PACKAGED").bytes()}});
  GameLauncher& launcher = create();
  EXPECT_TRUE(launcher.handedOver);
  EXPECT_EQ(host->pack, "PACKAGED");
  EXPECT_EQ(host->binds, 1);
  EXPECT_EQ(host->entries, 1);
  EXPECT_TRUE(host->debugMode);
  EXPECT_EQ(host->launcherName, "GameLauncher");
  // awake line, hand-over line, end line, in that order.
  std::vector<std::string> all = lines();
  auto at = [&](const std::string& part) {
    for (size_t i = 0; i < all.size(); ++i)
      if (all[i].find(part) != std::string::npos) return static_cast<long>(i);
    return -1L;
  };
  EXPECT_GE(at(">GameLaucher.awake>17"), 0);
  EXPECT_LT(at(">GameLaucher.awake>17"), at("launchIL2CPP>"));
  EXPECT_LT(at("launchIL2CPP>"), at("GameLaucher.awake.end"));
  // The task ends on its next step; the entry is not called twice.
  world.steps(3);
  EXPECT_EQ(host->entries, 1);
}

TEST_F(GameLauncherTest, ReviewContainersScriptsArePreferredToTheForcedAndPackagedOnes) {
  std::string config = content::ReviewConfig("review.bin", std::string("REVIEW"), {}, {}, {});
  writeAsset("review_conf.9", engine::BundleWriter("review_conf").addText("review_conf", config).bytes());
  installContainer({}, "review_conf");
  writeForce("ds_pkg_711_.bytes", "FORCED");
  AbcManager::Singleton().Init(true);
  create();
  EXPECT_EQ(host->pack, "REVIEW");
}

TEST_F(GameLauncherTest, ForcedPackIsCheckedAgainstItsRecordAndDroppedWithItOnAMismatch) {
  const struct {
    const char* name;
    std::string recorded;  // "" : no record
    bool runs;
  } cases[] = {
      {"matching record, any case", engine::Md5::hexLower("FORCED"), true},
      {"other MD5", engine::Md5::hexUpper("OTHER"), false},
      {"no record", "", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    host->entries = 0;
    writeForce("ds_pkg_711_.bytes", "FORCED");
    JsonNode force = JsonNode::object();
    if (!c.recorded.empty()) force["ds_pkg_711_.bytes"]["md5"] = JsonNode(c.recorded);
    force["other.9"]["md5"] = JsonNode("AA");
    ASSERT_TRUE(engine::StoredTree::Save(force, PathUtil::ForceFileListOutPath));
    ABManager::Singleton().UpdateForceFile();
    GameLauncher& launcher = create();
    EXPECT_EQ(launcher.handedOver, c.runs);
    EXPECT_EQ(host->entries, c.runs ? 1 : 0);
    EXPECT_EQ(std::filesystem::exists(persistent() / "abForce" / "ds_pkg_711_.bytes"), c.runs);
    auto stored = engine::StoredTree::Load(PathUtil::ForceFileListOutPath);
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->contains("ds_pkg_711_.bytes"), c.runs && !c.recorded.empty());
    EXPECT_TRUE(stored->contains("other.9"));  // the other records stay
    if (!c.runs) {
      EXPECT_NE(launcher.handOverError.find("does not match its record"), std::string::npos);
    }
  }
}

TEST_F(GameLauncherTest, FailingBindStopsBeforeTheEntryWithTheError) {
  installContainer({{"ds_pkg_711_.bytes", engine::BundleWriter("ds_pkg_711_.bytes").addText("ds_pkg_711_.bytes", "P").bytes()}});
  host->failBind = true;
  GameLauncher& launcher = create();
  EXPECT_EQ(host->entries, 0);
  EXPECT_FALSE(launcher.handedOver);
  EXPECT_EQ(launcher.handOverError, "bind step engine failed: boom");
  EXPECT_TRUE(log.contains("launchIL2CPP failed: bind step engine failed: boom"));
}

TEST_F(GameLauncherTest, MissingScriptsFailTheHandOver) {
  GameLauncher& launcher = create();
  EXPECT_EQ(host->entries, 0);
  EXPECT_NE(launcher.handOverError.find("no script pack"), std::string::npos);
}

}  // namespace
}  // namespace harbor
