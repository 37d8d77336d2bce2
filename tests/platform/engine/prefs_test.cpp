/*
 * Stores typed values in Prefs, saves them under a temporary data path and reloads them, including
 * from damaged files. Prefs keeps its values in static memory, so the fixture points it at a fresh
 * folder and empties it before each test.
 */
#include "platform/engine/prefs.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/engine/application.h"
#include "support/temp_dir.h"

namespace harbor::engine {
namespace {

class PrefsTest : public ::testing::Test {
 protected:
  PrefsTest() {
    Application::setPersistentDataPath(dir.path());
    Prefs::deleteAll();
  }
  // Runs before the member dir is destroyed, so the application no longer points at the folder
  // when it goes.
  ~PrefsTest() override { Application::reset(); }
  harbor::testing::TempDir dir;
};

TEST_F(PrefsTest, ValuesSurviveSaveAndReload) {
  Prefs::setInt("Debuger_doDebug", 1);
  Prefs::setFloat("volume", 0.25f);
  // The explicit length 13 is needed because construction from a plain literal would stop at the
  // NUL. The key holds a newline and a colon, which the file format uses itself.
  Prefs::setString("odd key\n:", std::string("line\nwith\0nul", 13));
  ASSERT_TRUE(Prefs::save());
  // Set after the save, so the reload must throw it away.
  Prefs::setInt("unsaved", 5);
  Prefs::reload();
  EXPECT_EQ(Prefs::getInt("Debuger_doDebug", -1), 1);
  EXPECT_FLOAT_EQ(Prefs::getFloat("volume"), 0.25f);
  EXPECT_EQ(Prefs::getString("odd key\n:"), std::string("line\nwith\0nul", 13));
  EXPECT_FALSE(Prefs::hasKey("unsaved"));
  EXPECT_FALSE(std::filesystem::exists(dir.path() / "prefs.dat.tmp"));
}

TEST_F(PrefsTest, TypesDefaultsAndDeletion) {
  EXPECT_EQ(Prefs::getInt("missing", -1), -1);
  Prefs::setString("k", "text");
  EXPECT_EQ(Prefs::getInt("k", 7), 7);  // another type reads as the default
  Prefs::setInt("k", 3);
  EXPECT_EQ(Prefs::getString("k", "d"), "d");
  Prefs::deleteKey("k");
  EXPECT_FALSE(Prefs::hasKey("k"));
  Prefs::setInt("a", 1);
  Prefs::deleteAll();
  EXPECT_FALSE(Prefs::hasKey("a"));
}

TEST_F(PrefsTest, DamagedFileKeepsTheRecordsBeforeTheDamage) {
  Prefs::setInt("a", 1);
  Prefs::setInt("b", 2);
  ASSERT_TRUE(Prefs::save());
  auto path = dir.path() / "prefs.dat";
  auto size = std::filesystem::file_size(path);
  // Cutting three bytes reaches only the last record, so "a" survives and "b" is lost.
  std::filesystem::resize_file(path, size - 3);
  Prefs::reload();
  EXPECT_EQ(Prefs::getInt("a"), 1);
  EXPECT_FALSE(Prefs::hasKey("b"));
  // The stated length is far beyond the data and does not fit in 32 bits; the record must be
  // rejected, not read.
  std::ofstream(path, std::ios::binary) << "i 99999999999:x 1:1\n";
  Prefs::reload();
  EXPECT_FALSE(Prefs::hasKey("x"));
}

TEST_F(PrefsTest, SaveFailureIsReportedNotThrown) {
  // The data path names a regular file, so nothing can be created beneath it.
  Application::setPersistentDataPath(dir.path() / "file-not-dir");
  std::ofstream(dir.path() / "file-not-dir") << "x";
  Prefs::setInt("a", 1);
  EXPECT_FALSE(Prefs::save());
}

}  // namespace
}  // namespace harbor::engine
