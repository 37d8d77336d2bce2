#pragma once
// A loopback HTTP(S) server for tests and benchmarks: listens on 127.0.0.1 at an ephemeral port,
// serves registered paths from memory on its own threads, and stops itself when destroyed or
// when its lifetime runs out. Routes may fail the first N requests, stall, trickle slowly, say
// nothing at all, or send a body without end.
// Configure routes from the test thread; the server threads only read them under a lock.

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace httplib {
class Server;
}

namespace harbor::testing {

class HttpServer {
 public:
  enum class Tls { Off, SelfSigned };

  // Starts at once; the server gives up after `lifetime` even if the test never ends it.
  // Without keep-alive every response closes its connection, so stopping never waits for
  // idle client connections; benchmarks turn it on to let clients reuse connections.
  explicit HttpServer(Tls tls = Tls::Off, bool keepAlive = false,
                      std::chrono::seconds lifetime = std::chrono::seconds(120));
  ~HttpServer();
  HttpServer(const HttpServer&) = delete;
  HttpServer& operator=(const HttpServer&) = delete;

  int port() const { return m_port; }
  // The TLS variant's certificate in DER form (empty without TLS).
  const std::vector<std::uint8_t>& certificateDer() const { return m_certificate; }
  // "http://127.0.0.1:<port>" + path (https for the TLS variant).
  std::string url(const std::string& path = "/") const;

  // Answers GET path (query ignored) with these bytes.
  void serve(const std::string& path, std::string bytes);
  // The first `count` requests of path answer `status` with a short body.
  void failFirst(const std::string& path, int count, int status = 500);
  // Sends the headers (with Content-Length) and `sentBytes` of the body, then sends nothing more
  // for `hold` (or until the server stops) and closes the connection.
  void stall(const std::string& path, std::size_t sentBytes, std::chrono::milliseconds hold);
  // Sends the body in pieces of `chunk` bytes, one every `interval`.
  void trickle(const std::string& path, std::size_t chunk, std::chrono::milliseconds interval);
  // Sends the headers (with Content-Length), then only the body bytes that release() allows,
  // so a test decides when each piece goes out, whatever the machine's speed.
  void gate(const std::string& path);
  // Lets `bytes` more of the gated body of path go out.
  void release(const std::string& path, std::size_t bytes);
  // Body bytes of path written to the connection so far (by the latest request).
  std::size_t sent(const std::string& path) const;
  // Accepts the request and sends nothing, not even headers, until the server stops.
  void silent(const std::string& path);
  // Sends a chunked body (no Content-Length) that never ends, as fast as the client reads it.
  void endless(const std::string& path);
  // Answers 302 with this Location.
  void redirect(const std::string& path, std::string location);

  // Requests of path answered so far, and every request target seen ("/a/b?3"), in arrival order.
  int hits(const std::string& path) const;
  std::vector<std::string> targets() const;

  void stop();

 private:
  struct Route {
    std::string bytes;
    bool found = false;
    int failLeft = 0;
    int failStatus = 500;
    bool stalls = false;
    std::size_t stallAfter = 0;
    std::chrono::milliseconds hold{0};
    std::size_t chunk = 0;
    std::chrono::milliseconds interval{0};
    std::string location;
    bool gated = false;
    bool silent = false;
    bool endless = false;
    std::size_t allowed = 0;
    std::size_t sent = 0;
    int hits = 0;
  };

  Route& route(const std::string& path);
  // Makes path answer in this one way, whatever bytes it serves.
  void answerOnly(const std::string& path, bool Route::*mode);
  // Waits up to `d`; false once the server is stopping.
  bool pause(std::chrono::milliseconds d);

  std::unique_ptr<httplib::Server> m_server;
  bool m_tls = false;
  std::vector<std::uint8_t> m_certificate;
  int m_port = 0;
  std::thread m_thread;
  std::thread m_watchdog;
  mutable std::mutex m_mutex;
  std::condition_variable m_wake;
  bool m_stopping = false;
  std::map<std::string, Route> m_routes;
  std::vector<std::string> m_targets;
};

}  // namespace harbor::testing
