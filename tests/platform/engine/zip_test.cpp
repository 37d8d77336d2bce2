#include "platform/engine/zip.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include <gtest/gtest.h>

#include "platform/engine/md5.h"
#include "support/temp_dir.h"

namespace harbor::engine {
namespace {

using testing::readFile;

// An archive written by the zip command line (traditional PKWARE encryption), so the reader is
// checked against an independent writer.
class ZipFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    if (std::system("command -v zip >/dev/null 2>&1") != 0) GTEST_SKIP() << "zip command line not installed";
    content.clear();
    for (int i = 0; i < 5000; ++i) content += "table row " + std::to_string(i) + "\n";
    dir.write("pack.bytes", content);
    std::string cmd = "cd '" + dir.str() + "' && zip -q -P 5381 pack.zip pack.bytes && zip -q plain.zip pack.bytes";
    ASSERT_EQ(std::system(cmd.c_str()), 0);
    archive = readFile(dir.path() / "pack.zip");
  }
  testing::TempDir dir;
  std::string content;
  std::string archive;
};

TEST_F(ZipFixture, ReadsTheFirstEntryWithThePassword) {
  std::string error;
  auto entry = Zip::firstEntry(archive, "5381", &error);
  ASSERT_TRUE(entry) << error;
  EXPECT_EQ(*entry, content);
  // A plain archive reads whatever the password.
  EXPECT_EQ(Zip::firstEntry(readFile(dir.path() / "plain.zip"), "5381").value_or(""), content);
}

TEST_F(ZipFixture, FailuresAreErrorsNotCrashes) {
  std::string damaged = archive;
  damaged[damaged.size() / 2] ^= 0x5A;  // inside the compressed data
  // Marked as strongly encrypted (general purpose flag 0x40, local and central headers): a
  // method the reader cannot undo. Once leaked the reader; the sanitizer build catches that.
  std::string strong = archive;
  const auto markStrong = [&](size_t flagsAt) { strong[flagsAt] = static_cast<char>(strong[flagsAt] | 0x41); };
  markStrong(6);
  markStrong(strong.find(std::string("PK\x01\x02", 4)) + 8);
  struct Case {
    const char* name;
    std::string bytes;
    std::string password;
    size_t cap;
  } cases[] = {
      {"wrong password", archive, "0000", Zip::kDefaultMaxEntry},
      {"no password", archive, "", Zip::kDefaultMaxEntry},
      {"entry over the cap", archive, "5381", content.size() - 1},
      {"damaged data", damaged, "5381", Zip::kDefaultMaxEntry},
      {"unsupported encryption", strong, "5381", Zip::kDefaultMaxEntry},
      {"truncated archive", archive.substr(0, archive.size() / 2), "5381", Zip::kDefaultMaxEntry},
      {"not a zip", std::string("plain text"), "5381", Zip::kDefaultMaxEntry},
      {"empty", std::string(), "5381", Zip::kDefaultMaxEntry},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string error;
    EXPECT_FALSE(Zip::firstEntry(c.bytes, c.password, &error, c.cap));
    EXPECT_FALSE(error.empty());
  }
}

TEST(Md5, HexDigestsOfKnownVectors) {
  EXPECT_EQ(Md5::hexUpper(""), "D41D8CD98F00B204E9800998ECF8427E");
  EXPECT_EQ(Md5::hexLower("abc"), "900150983cd24fb0d6963f7d28e17f72");
  EXPECT_EQ(Md5::hexUpper(std::string(1, '\0')), "93B885ADFE0DA089CDF634904FD59F71");
}

}  // namespace
}  // namespace harbor::engine
