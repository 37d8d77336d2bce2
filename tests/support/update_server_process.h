#pragma once
// The local update server (tools/update_server) as a test runs it: the real program serving a
// folder on a free port, its request log in a file, stopped with the object. Header-only.

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <chrono>
#include <filesystem>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "support/temp_dir.h"

extern char** environ;

namespace harbor::testing {

class UpdateServerProcess {
 public:
  // Serves `folder`; the port file and the request log go into `work`.
  UpdateServerProcess(const std::filesystem::path& folder, const std::filesystem::path& work, int lifetime = 60)
      : m_log(work / "requests.log") {
    const std::filesystem::path portFile = work / "port";
    const std::string program = std::string(HARBOR_BINARY_DIR) + "/tools/update_server";
    std::vector<std::string> args = {program, folder.string(), "--port-file", portFile.string(),
                                     "--log", m_log.string(), "--lifetime", std::to_string(lifetime)};
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    if (posix_spawn(&m_pid, program.c_str(), nullptr, nullptr, argv.data(), environ) != 0) m_pid = -1;
    // Wait for the port file (bounded), which the server writes once it listens.
    for (int i = 0; i < 1000 && m_pid > 0 && !std::filesystem::exists(portFile); ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    if (std::filesystem::exists(portFile)) m_port = std::stoi(readFile(portFile));
  }
  ~UpdateServerProcess() {
    if (m_pid > 0) {
      kill(m_pid, SIGTERM);
      int status = 0;
      waitpid(m_pid, &status, 0);
    }
  }
  UpdateServerProcess(const UpdateServerProcess&) = delete;
  UpdateServerProcess& operator=(const UpdateServerProcess&) = delete;

  int port() const { return m_port; }
  std::string url() const { return "http://127.0.0.1:" + std::to_string(m_port) + "/"; }
  // The request log so far: one line a request, "<method> <path> <status> <bytes>".
  std::string log() const { return readFile(m_log); }
  // The request paths logged so far, in order.
  std::vector<std::string> requests() const {
    std::vector<std::string> out;
    std::istringstream in(log());
    std::string method, path, rest;
    while (in >> method >> path && std::getline(in, rest)) out.push_back(path);
    return out;
  }

 private:
  pid_t m_pid = -1;
  int m_port = 0;
  std::filesystem::path m_log;
};

}  // namespace harbor::testing
