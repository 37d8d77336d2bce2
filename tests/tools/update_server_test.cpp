// The local update server as a person runs it: the real program, a folder of plain files.

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include <gtest/gtest.h>
#include <httplib.h>

#include "support/temp_dir.h"
#include "support/update_server_process.h"

namespace harbor {
namespace {

namespace fs = std::filesystem;

using testing::UpdateServerProcess;

TEST(UpdateServer, ServesFilesAndRangesAndLogsEachRequest) {
  testing::TempDir dir;
  const fs::path root = dir.path() / "site";
  fs::create_directories(root / "res");
  std::ofstream(root / "res" / "a.txt", std::ios::binary) << "0123456789";
  std::ofstream(dir.path() / "secret.txt") << "outside";

  UpdateServerProcess server(root, dir.path());
  ASSERT_GT(server.port(), 0);
  httplib::Client client("127.0.0.1", server.port());

  auto whole = client.Get("/res/a.txt");
  ASSERT_TRUE(whole);
  EXPECT_EQ(whole->status, 200);
  EXPECT_EQ(whole->body, "0123456789");

  auto part = client.Get("/res/a.txt", {{"Range", "bytes=2-4"}});
  ASSERT_TRUE(part);
  EXPECT_EQ(part->status, 206);
  EXPECT_EQ(part->body, "234");

  auto missing = client.Get("/res/none.txt");
  ASSERT_TRUE(missing);
  EXPECT_EQ(missing->status, 404);

  auto outside = client.Get("/../secret.txt");
  ASSERT_TRUE(outside);
  EXPECT_EQ(outside->status, 404);

  // The server writes a request's line after its answer has gone out: wait for all four.
  std::string log;
  for (int i = 0; i < 500; ++i) {
    log = server.log();
    if (std::count(log.begin(), log.end(), '\n') >= 4) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  EXPECT_NE(log.find("GET /res/a.txt 200 10\n"), std::string::npos) << log;
  EXPECT_NE(log.find("GET /res/a.txt 206 3\n"), std::string::npos) << log;
  EXPECT_NE(log.find("GET /res/none.txt 404"), std::string::npos) << log;
}

}  // namespace
}  // namespace harbor
