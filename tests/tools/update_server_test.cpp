// The local update server as a person runs it: the real program, a folder of plain files.

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include <gtest/gtest.h>
#include <httplib.h>

#include "support/temp_dir.h"

extern char** environ;

namespace harbor {
namespace {

namespace fs = std::filesystem;

std::string readText(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

class UpdateServerProcess {
 public:
  explicit UpdateServerProcess(const fs::path& folder, const fs::path& work) : m_log(work / "requests.log") {
    const fs::path portFile = work / "port";
    const std::string program = std::string(HARBOR_BINARY_DIR) + "/tools/update_server";
    std::vector<std::string> args = {program, folder.string(), "--port-file", portFile.string(),
                                     "--log", m_log.string(), "--lifetime", "60"};
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    if (posix_spawn(&m_pid, program.c_str(), nullptr, nullptr, argv.data(), environ) != 0) m_pid = -1;
    // Wait for the port file (bounded), which the server writes once it listens.
    for (int i = 0; i < 500 && m_pid > 0 && !fs::exists(portFile); ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    if (fs::exists(portFile)) m_port = std::stoi(readText(portFile));
  }
  ~UpdateServerProcess() {
    if (m_pid > 0) {
      kill(m_pid, SIGTERM);
      int status = 0;
      waitpid(m_pid, &status, 0);
    }
  }
  int port() const { return m_port; }
  std::string log() const { return readText(m_log); }

 private:
  pid_t m_pid = -1;
  int m_port = 0;
  fs::path m_log;
};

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

  const std::string log = server.log();
  EXPECT_NE(log.find("GET /res/a.txt 200 10\n"), std::string::npos) << log;
  EXPECT_NE(log.find("GET /res/a.txt 206 3\n"), std::string::npos) << log;
  EXPECT_NE(log.find("GET /res/none.txt 404"), std::string::npos) << log;
}

}  // namespace
}  // namespace harbor
