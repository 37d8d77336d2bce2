// update_server: serves a published update-server folder over HTTP on 127.0.0.1, so a client
// can be brought up to date on this machine. The folder is plain static files; any web server
// or CDN serves the same tree in production.
//
//   update_server <folder> [--port N] [--port-file FILE] [--lifetime SECONDS] [--log FILE]
//
// Listens on the given port (default: a free one) and prints "listening on http://127.0.0.1:<port>"
// on standard output once it accepts connections; --port-file also writes the port number to
// FILE (written by temporary file and rename, so a reader never sees half of it). Each request
// is logged in one line: "<method> <path> <status> <bytes>". Range requests are answered. The
// server stops on SIGINT or SIGTERM, and by itself after --lifetime seconds (default 3600).

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <mutex>
#include <string>
#include <thread>

#include <httplib.h>

namespace {

std::atomic<bool> g_stop{false};

void onSignal(int) { g_stop.store(true); }

int usage(const char* why) {
  std::fprintf(stderr,
               "update_server: %s\n"
               "usage: update_server <folder> [--port N] [--port-file FILE] [--lifetime SECONDS] [--log FILE]\n",
               why);
  return 2;
}

bool parseInt(const char* text, long min, long max, long& out) {
  char* end = nullptr;
  errno = 0;
  const long value = std::strtol(text, &end, 10);
  if (errno != 0 || end == text || *end != '\0' || value < min || value > max) return false;
  out = value;
  return true;
}

bool writeAtomically(const std::filesystem::path& path, const std::string& text) {
  const auto tmp = path.string() + ".tmp";
  {
    std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
    if (!(out << text)) return false;
  }
  std::error_code ec;
  std::filesystem::rename(tmp, path, ec);
  return !ec;
}

}  // namespace

int main(int argc, char** argv) {
  std::string folder, portFile, logFile;
  long port = 0, lifetime = 3600;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    auto value = [&]() -> const char* { return i + 1 < argc ? argv[++i] : nullptr; };
    if (arg == "--help" || arg == "-h") {
      usage("serves a folder on 127.0.0.1");
      return 0;
    } else if (arg == "--port") {
      const char* v = value();
      if (!v || !parseInt(v, 0, 65535, port)) return usage("--port takes a number from 0 to 65535");
    } else if (arg == "--lifetime") {
      const char* v = value();
      if (!v || !parseInt(v, 1, 86400, lifetime)) return usage("--lifetime takes seconds from 1 to 86400");
    } else if (arg == "--port-file") {
      const char* v = value();
      if (!v) return usage("--port-file takes a file name");
      portFile = v;
    } else if (arg == "--log") {
      const char* v = value();
      if (!v) return usage("--log takes a file name");
      logFile = v;
    } else if (!arg.empty() && arg[0] == '-') {
      return usage(("unknown option " + arg).c_str());
    } else if (folder.empty()) {
      folder = arg;
    } else {
      return usage("only one folder can be served");
    }
  }
  if (folder.empty()) return usage("no folder given");
  std::error_code ec;
  if (!std::filesystem::is_directory(folder, ec)) return usage(("not a folder: " + folder).c_str());

  std::ofstream logOut;
  if (!logFile.empty()) {
    logOut.open(logFile, std::ios::app);
    if (!logOut) return usage(("cannot open log file " + logFile).c_str());
  }
  std::ostream& log = logFile.empty() ? std::cerr : logOut;
  std::mutex logLock;

  httplib::Server server;
  // The mount point refuses paths that climb out of the folder.
  if (!server.set_mount_point("/", folder)) return usage(("cannot serve " + folder).c_str());
  server.set_logger([&](const httplib::Request& req, const httplib::Response& res) {
    std::lock_guard<std::mutex> lock(logLock);
    log << req.method << ' ' << req.path << ' ' << res.status << ' ' << res.body.size() << std::endl;
  });

  int bound = port == 0 ? server.bind_to_any_port("127.0.0.1") : (server.bind_to_port("127.0.0.1", int(port)) ? int(port) : -1);
  if (bound <= 0) {
    std::fprintf(stderr, "update_server: cannot listen on 127.0.0.1:%ld\n", port);
    return 1;
  }

  std::signal(SIGINT, onSignal);
  std::signal(SIGTERM, onSignal);
  std::thread watch([&] {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(lifetime);
    while (!g_stop.load() && std::chrono::steady_clock::now() < end)
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    server.stop();
  });

  if (!portFile.empty() && !writeAtomically(portFile, std::to_string(bound) + "\n")) {
    std::fprintf(stderr, "update_server: cannot write %s\n", portFile.c_str());
    g_stop.store(true);
    watch.join();
    return 1;
  }
  std::printf("listening on http://127.0.0.1:%d\n", bound);
  std::fflush(stdout);
  server.listen_after_bind();
  g_stop.store(true);
  watch.join();
  return 0;
}
