// game_server: a stand-in game server for trying the network client by hand. It listens on
// 127.0.0.1 at a free port, prints "listening on 127.0.0.1:<port>", checks every client frame
// (header, check word, counter) and echoes it back as a server frame. It stops on SIGINT or
// SIGTERM, or by itself after --lifetime seconds (default 600).
//
//   game_server [--lifetime SECONDS]

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <chrono>
#include <thread>

#include "support/fake_game_server.h"

namespace {
volatile std::sig_atomic_t g_stop = 0;
void onSignal(int) { g_stop = 1; }
}  // namespace

int main(int argc, char** argv) {
  long lifetime = 600;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--lifetime") == 0 && i + 1 < argc) {
      char* end = nullptr;
      lifetime = std::strtol(argv[++i], &end, 10);
      if (!end || *end || lifetime < 1 || lifetime > 86400) {
        std::fprintf(stderr, "game_server: --lifetime takes seconds from 1 to 86400\n");
        return 2;
      }
    } else {
      std::fprintf(stderr, "usage: game_server [--lifetime SECONDS]\n");
      return std::strcmp(argv[i], "--help") == 0 ? 0 : 2;
    }
  }
  harbor::testing::FakeGameServer server({.echo = true, .lifetime = std::chrono::seconds(lifetime)});
  if (server.port() <= 0) {
    std::fprintf(stderr, "game_server: cannot listen on 127.0.0.1\n");
    return 1;
  }
  std::signal(SIGINT, onSignal);
  std::signal(SIGTERM, onSignal);
  std::printf("listening on 127.0.0.1:%d\n", server.port());
  std::fflush(stdout);
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(lifetime);
  while (!g_stop && std::chrono::steady_clock::now() < end) std::this_thread::sleep_for(std::chrono::milliseconds(50));
  server.stop();
  for (const auto& v : server.violations()) std::fprintf(stderr, "frame fault: %s\n", v.c_str());
  return 0;
}
