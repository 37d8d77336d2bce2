/*
 * Checks which source a configuration table is taken from. Tables in the packaged bundle are
 * overlaid by downloaded packs, a forced bundle file replaces the packaged one, and review tables
 * win when present. LoadBeans fills the map that GetData reads, while LoadBean can also find a
 * table the map lacks. Both must release the table bundle afterwards so that it can be opened
 * again. A last test covers MD5 lookup for forced files.
 */
#include "resources/config_manager.h"

#include <gtest/gtest.h>

#include "platform/engine/bundle_writer.h"
#include "platform/engine/stored_tree.h"
#include "support/store_fixture.h"

namespace harbor {
namespace {

class ConfigManagerTest : public ::testing::Test {
 protected:
  void packageTables() {
    store.installContainer({{"cb_pkg_711_.bytes", engine::BundleWriter("cb_pkg_711_.bytes")
                                                      .addText("hero", "H1")
                                                      .addText("item", "I1")
                                                      .bytes()}});
  }
  testing::StoreFixture store;
  engine::LogCapture log;
  ConfigManager& cm = ConfigManager::Singleton();
};

TEST_F(ConfigManagerTest, PackagedTablesAreOverlaidByDownloadedPacks) {
  packageTables();
  store.writePack("item.bbytes", "I2");
  // A pack has to be listed with the force manager as well as written to disk, since the manager
  // loads packs from its list.
  ForceManager::Singleton().AddUpdateFile("item.bbytes");
  cm.LoadBeans(false);
  EXPECT_EQ(cm.GetData("hero").value_or("-"), "H1");
  EXPECT_EQ(cm.GetData("item").value_or("-"), "I2");
  EXPECT_FALSE(cm.GetData("none"));
  EXPECT_TRUE(log.contains("ConfigManager::LoadBeans localmd5=MD5-cb_pkg_711_.bytes"));
  EXPECT_FALSE(engine::Bundle::IsLoaded("cb_pkg_711_.bytes"));  // released, tables kept

  // Reloading works again because the bundle was released.
  cm.LoadBeans(true);
  EXPECT_EQ(cm.GetData("hero").value_or("-"), "H1");

  // Review tables win.
  AbcManager::Singleton().ParseConfig(content::ReviewConfig("rev.bin", std::nullopt, {}, {{"hero", "R"}}, {}));
  EXPECT_EQ(cm.GetData("hero").value_or("-"), "R");
  EXPECT_EQ(cm.LoadBean("hero").value_or("-"), "R");
}

TEST_F(ConfigManagerTest, ForcedBundleWinsOverTheContainer) {
  packageTables();
  // This bundle holds hero alone. The missing item table below shows that it takes the packaged
  // bundle's place and is not merged with it.
  store.writeForce("cb_pkg_711_.bytes", engine::BundleWriter("cb_forced").addText("hero", "F").bytes());
  cm.LoadBeans(true);
  EXPECT_EQ(cm.GetData("hero").value_or("-"), "F");
  EXPECT_FALSE(cm.GetData("item"));
  EXPECT_TRUE(log.contains("ConfigManager::LoadBeans 存在ab包用ab包的"));
}

TEST_F(ConfigManagerTest, NoTablesIsLoggedOnce) {
  cm.LoadBeans(true);
  EXPECT_TRUE(cm.byteMap.empty());
  EXPECT_EQ(log.texts(engine::LogType::Error), (std::vector<std::string>{"没有配置表"}));
  EXPECT_FALSE(log.contains("localmd5"));
}

TEST_F(ConfigManagerTest, LoadBeanFindsATableMissingFromTheMap) {
  packageTables();
  store.writePack("late.bbytes", "L");
  ForceManager::Singleton().AddUpdateFile("late.bbytes");
  // LoadBeans has not run, so the map cannot answer: late has to come from its pack and item from
  // the packaged bundle.
  EXPECT_EQ(cm.LoadBean("late").value_or("-"), "L");
  EXPECT_EQ(cm.LoadBean("item").value_or("-"), "I1");
  EXPECT_FALSE(cm.LoadBean("none"));
  EXPECT_FALSE(engine::Bundle::IsLoaded("cb_pkg_711_.bytes"));
}

}  // namespace
}  // namespace harbor

namespace harbor {
namespace {

TEST(ForceFileMd5, ForcedRecordWinsOverTheBuiltInList) {
  testing::StoreFixture store;
  store.installContainer({{"ui.9", engine::BundleWriter("ui").bytes()}, {"cb_pkg_711_.bytes", engine::BundleWriter("cb").bytes()}});
  engine::JsonNode force = engine::JsonNode::object();
  // The record is stored under ui.9 while the lookup below asks for ui, so the suffix must be
  // added on the way. Both lists know ui.9, and the forced value has to win.
  force["ui.9"].set("md5", "FORCED");
  ASSERT_TRUE(engine::StoredTree::Save(force, PathUtil::ForceFileListOutPath));
  auto& abm = ABManager::Singleton();
  EXPECT_EQ(abm.GetForceFileMD5("ui").value_or("-"), "FORCED");
  EXPECT_EQ(abm.GetForceFileMD5("cb_pkg_711_.bytes").value_or("-"), "MD5-cb_pkg_711_.bytes");
  EXPECT_FALSE(abm.GetForceFileMD5("other"));
  // The built-in list handed the container to the container loader.
  EXPECT_EQ(BibManager::Singleton().bibPath(), store.assets() + "bib.bin");
  EXPECT_TRUE(BibManager::Singleton().Contains("ui"));
}

}  // namespace
}  // namespace harbor
