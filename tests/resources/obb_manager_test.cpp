/*
 * Checks how ObbManager reads the Android expansion file: a header with a checksum and a table of
 * names, versions and offsets, followed by the bundle bytes. SetUp points a simulated device at a
 * folder in the store, write() puts a file where the manager looks, and the first look-up parses
 * the header. The result is then kept in a singleton, so a test that needs a second reading calls
 * ObbManagerTestAccess::reset() first.
 */
#include "resources/obb_manager.h"

#include <cstring>
#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

#include "platform/engine/bundle_writer.h"
#include "platform/engine/md5.h"
#include "resources/table_reader.h"
#include "support/store_fixture.h"
#include "support/store_hex.h"

namespace harbor {
namespace {

namespace fs = std::filesystem;

std::string image(const std::string& name) { return engine::BundleWriter(name).addText("t", name).bytes(); }

class ObbManagerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    engine::Application::setPlatform(engine::RuntimePlatform::Android);
    auto& device = native::AndroidDevice::current();
    device.externalStorageDirectory = (store.root() / "sdcard").string();
    device.packageName = "com.example.game";
    device.versionCode = 42;
    // The file name is built from the version code and package name set above, so all three must
    // change together or the manager finds no file.
    path = (store.root() / "sdcard/Android/obb/com.example.game/main.42.com.example.game.obb").string();
  }
  void write(const std::string& bytes) {
    fs::create_directories(fs::path(path).parent_path());
    std::ofstream(path, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  }
  // Keys carry the .9 suffix, and ui exists twice: version 5 at the root and version 2 under
  // english. The version checks rely on these numbers.
  std::string standard() {
    return content::ExpansionFile({{"ui.9", 5, image("ui")}, {"english/ui.9", 2, image("en-ui")}, {"cfg.bytes.9", 1, image("cfg")}});
  }
  testing::StoreFixture store;
  engine::LogCapture log;
  ObbManager& obb = ObbManager::Singleton();
  std::string path;
};

TEST_F(ObbManagerTest, HeaderLayoutMatchesAnIndependentWriter) {
  // One entry ("a.9", version 7, offset = header length 66), text "t", number 0, no bundle bytes;
  // the MD5 is of the header with zero length and the check text in the md5's place.
  std::string check = testing::storeHex("00 00 00 00 00 20" + testing::storeToHex(ObbManager::kCheckText) +
                                        "00 01 74  00 00 00 00 00 00 00 00  00 00 00 01"
                                        "00 03 61 2E 39  00 00 00 07  00 00 00 42");
  std::string expected = check;
  // The hashed copy lacks this length, because the checksum covers a header whose length is zero.
  // 0x42 is 66: 4 for the length, 2 + 32 for the checksum, 3 for the text, 8 for the number, 4 for
  // the count, 5 for the key, 4 for the version and 4 for the offset.
  expected[3] = 0x42;
  std::memcpy(expected.data() + 6, engine::Md5::hexUpper(check).data(), 32);
  EXPECT_EQ(testing::storeToHex(content::ExpansionFile({{"a.9", 7, ""}}, "t", 0)), testing::storeToHex(expected));
  auto table = ObbManager::ParseHeader(expected);
  ASSERT_EQ(table.size(), 1u);
  EXPECT_EQ(table["a.9"].version, 7);
  EXPECT_EQ(table["a.9"].offset, 66);
}

TEST_F(ObbManagerTest, ServesBundlesAtOrBelowTheirVersion) {
  write(standard());
  EXPECT_EQ(obb.GetVersion("ui"), 5);
  EXPECT_EQ(obb.GetVersion("ui.9"), 5);            // no second ".9"
  EXPECT_EQ(obb.GetVersion("cfg.bytes"), 1);       // ".bytes" still gets ".9"
  EXPECT_EQ(obb.GetVersion("english/ui"), 2);
  EXPECT_EQ(obb.GetVersion("absent"), -1);
  EXPECT_TRUE(log.contains("obbFilePath:" + path));
  // Version 5 is stored, so requests for 0 and 5 are served and one for 6 is refused below.
  for (int wanted : {0, 5}) {
    SCOPED_TRACE(wanted);
    auto b = obb.LoadAssetBundle("ui", wanted);
    ASSERT_TRUE(b);
    EXPECT_EQ(b->LoadAsset("t")->text(), "ui");
    b->Unload(true);
  }
  EXPECT_FALSE(obb.LoadAssetBundle("ui", 6));

  // A language variant is looked up under its language folder.
  ResDepManager::DefaultLanguage = "chinese";
  ResDepManager::Singleton().languageList = {"english"};
  ResDepManager::Singleton().lanaugeConfMap["ui"] = true;
  PathUtil::resLanguage = "english";
  std::vector<std::string> calls;
  // The name maps to english/ui at version 2, so a request for 3 gets null even though the plain
  // ui has version 5. The callback is still given the name as requested.
  obb.LoadAssetBundleAsync("ui", 3, [&](const std::string& n, BundlePtr b) { calls.push_back(n + "=" + (b ? b->name() : "null")); },
                           ResPriority::Async);
  EXPECT_EQ(calls, (std::vector<std::string>{"ui=null"}));  // version 2 < 3: answered at once
}

TEST_F(ObbManagerTest, BrokenFilesLeaveAnEmptyTable) {
  std::string good = standard();
  std::string lower = good;
  // Bytes 6 to 37 hold the checksum as upper-case hex, after 4 length bytes and 2 for the string
  // length; the comparison is case-sensitive.
  for (size_t i = 6; i < 38; ++i) lower[i] = static_cast<char>(std::tolower(static_cast<unsigned char>(lower[i])));
  std::string shortHeader = good;
  shortHeader[3] = 20;  // headerLength below its fixed part
  std::string pastFile = good;
  pastFile[0] = 0x10;  // header longer than the file
  std::string negative = good;
  // Sets the sign bit of the big-endian length, so it reads as a negative number.
  negative[0] = '\x80';
  std::string countPastEnd = content::ExpansionFile({{"a.9", 1, image("a")}});
  struct Case {
    const char* name;
    std::string bytes;
    const char* error;
  } cases[] = {
      {"lower-case md5", lower, "obb文件异常，校验失败"},
      {"three bytes", good.substr(0, 3), "obb文件异常，stream.Length < intLength"},
      {"header past the file", pastFile, "obb文件异常，stream.Length < length"},
      {"header below its fixed part", shortHeader, "header length 20"},
      {"negative header length", negative, "header length"},
      {"flipped table byte", [&] { std::string s = good; s[60] ^= 1; return s; }(), "obb文件异常，校验失败"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ObbManagerTestAccess::reset();
    log.clear();
    write(c.bytes);
    EXPECT_EQ(obb.GetVersion("ui"), -1);
    EXPECT_TRUE(obb.obbMap().empty());
    EXPECT_TRUE(log.contains(c.error)) << testing::storeToHex(c.bytes.substr(0, 8));
  }

  // A count past the end, with a header whose MD5 is right: refused before allocating.
  std::string header = countPastEnd.substr(0, static_cast<size_t>(TableReader(countPastEnd).readInt()));
  size_t countAt = header.size() - 4 - 4 - 5 - 4;  // before key "a.9", version, offset
  // Raises the top byte of the count, turning 1 into 0x7F000001, over two billion entries. The
  // checksum has to be recomputed afterwards, or the header would be refused for that instead of
  // for its count.
  header[countAt] = 0x7F;
  std::string md5 = ObbManager::HeaderMd5(header);
  std::memcpy(header.data() + 6, md5.data(), 32);
  EXPECT_THROW(ObbManager::ParseHeader(header), TableError);
  ObbManagerTestAccess::reset();
  log.clear();
  write(header);
  // ParseHeader throws, but through GetVersion the same failure becomes a log line and an answer
  // of -1.
  EXPECT_EQ(obb.GetVersion("a"), -1);
  EXPECT_TRUE(log.contains("does not fit"));
}

TEST_F(ObbManagerTest, TheHeaderIsReadOncePerProcess) {
  EXPECT_EQ(obb.GetVersion("ui"), -1);
  EXPECT_TRUE(log.contains("obb file not exist"));
  // Writing the file now makes no difference: the failed reading already counts as the one
  // reading, and it logged a single error.
  write(standard());
  EXPECT_EQ(obb.GetVersion("ui"), -1);  // not retried
  EXPECT_EQ(log.count(engine::LogType::Error), 1u);
}

TEST_F(ObbManagerTest, UnmountedStorageAndOtherPlatformsHaveNoExpansionFile) {
  write(standard());
  native::AndroidDevice::current().externalStorageState = "shared";
  EXPECT_EQ(obb.GetVersion("ui"), -1);
  EXPECT_EQ(obb.obbFilePath(), "none");
  EXPECT_TRUE(log.contains("obb getExternalStorageState>,shared"));
  EXPECT_TRUE(log.contains("obb file not exist"));

  ObbManagerTestAccess::reset();
  native::AndroidDevice::reset();
  engine::Application::setPlatform(engine::RuntimePlatform::LinuxPlayer);
  EXPECT_EQ(obb.GetVersion("ui"), -1);
  EXPECT_FALSE(obb.LoadAssetBundle("ui", 0));
}

TEST_F(ObbManagerTest, BridgeErrorsAreLoggedAndLeaveAnEmptyTable) {
  write(standard());
  native::AndroidDevice::current().failActivityCalls = true;
  EXPECT_EQ(obb.GetVersion("ui"), -1);
  EXPECT_TRUE(log.contains("getPackageName failed"));
}

}  // namespace
}  // namespace harbor
