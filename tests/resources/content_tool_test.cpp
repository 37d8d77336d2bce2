// The content tool's command line, end to end: what it writes, the store's readers read.
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

#include "platform/engine/bundle.h"
#include "platform/engine/zip.h"
#include "resources/build_in_list.h"
#include "resources/obb_manager.h"
#include "resources/path_util.h"
#include "resources/res_dep_manager.h"
#include "resources/table_reader.h"
#include "support/temp_dir.h"

namespace harbor {
namespace {

namespace fs = std::filesystem;

using testing::readFile;

class ContentTool : public ::testing::Test {
 protected:
  void SetUp() override {
    tool = fs::path(HARBOR_BINARY_DIR) / "tools" / "content_tool";
    // Skipping in SetUp also keeps the test body from running, so a build without the tool does
    // not fail here.
    if (!fs::exists(tool)) GTEST_SKIP() << "content_tool not built";
  }
  // Gives back the raw status of std::system, so callers compare it only with zero. The tool's
  // path is quoted but the arguments are not, so paths passed in args must contain no spaces.
  int run(const std::string& args) {
    std::string cmd = "'" + tool.string() + "' " + args + " 2>/dev/null";
    return std::system(cmd.c_str());
  }
  std::string at(const std::string& rel) { return (dir.path() / rel).string(); }
  fs::path tool;
  testing::TempDir dir;
};

TEST_F(ContentTool, WritesWhatTheReadersRead) {
  dir.write("hero.txt", "HERO");
  dir.write("deps.json", R"({"ui": ["common", "font"], "common": []})");
  ASSERT_EQ(run("bundle " + at("ui.9") + " ui text:hero=" + at("hero.txt")), 0);
  auto bundle = engine::Bundle::LoadFromMemory(readFile(at("ui.9")));
  ASSERT_TRUE(bundle);
  EXPECT_EQ(bundle->LoadAsset("hero")->text(), "HERO");
  // The same image is opened again from the expansion file further down, so this copy has to be
  // released first.
  bundle->Unload(true);

  ASSERT_EQ(run("deps " + at("dc.bytes") + " " + at("deps.json")), 0);
  // The map belongs to a singleton that outlives the test; it is cleared here so that old entries
  // cannot satisfy the check, and again afterwards for later tests.
  ResDepManager::Singleton().depConfMap.clear();
  ResDepManager::Singleton().ApplyDependencyTable(readFile(at("dc.bytes")), "tool");
  EXPECT_EQ(*ResDepManager::Singleton().GetDependence("ui"), (std::vector<std::string>{"common", "font"}));
  ResDepManager::Singleton().depConfMap.clear();

  ASSERT_EQ(run("container " + at("bib.bin") + " " + at("list.bytes") + " bib.bin review ui.9=" + at("ui.9")), 0);
  BuildInList list = BuildInList::Parse(readFile(at("list.bytes")));
  ASSERT_EQ(list.offsetList.size(), 1u);
  EXPECT_EQ(list.offsetList[0].name, "ui.9");
  EXPECT_EQ(list.reviewConfigName, "review");

  ASSERT_EQ(run("pack " + at("t.bbytes") + " " + at("hero.txt")), 0);
  EXPECT_EQ(engine::Zip::firstEntry(readFile(at("t.bbytes")), PathUtil::ByteCode).value_or(""), "HERO");

  ASSERT_EQ(run("obb " + at("main.obb") + " ui.9:4=" + at("ui.9")), 0);
  std::string obb = readFile(at("main.obb"));
  // The file opens with the header's length, and that count includes the length field itself, so
  // the header slice starts at byte 0.
  int32_t headerLength = TableReader(obb).readInt();
  auto table = ObbManager::ParseHeader(std::string_view(obb).substr(0, static_cast<size_t>(headerLength)));
  ASSERT_EQ(table.size(), 1u);
  EXPECT_EQ(table["ui.9"].version, 4);
  // Offsets count from the start of the file, not from the end of the header, so the bundle is cut
  // from the whole string.
  auto fromObb = engine::Bundle::LoadFromMemory(std::string_view(obb).substr(static_cast<size_t>(table["ui.9"].offset)));
  ASSERT_TRUE(fromObb);
  fromObb->Unload(true);

  EXPECT_NE(run("bundle"), 0);
  EXPECT_NE(run("deps " + at("x") + " " + at("missing.json")), 0);
}

}  // namespace
}  // namespace harbor
