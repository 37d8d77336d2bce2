#pragma once
// A fake game server for the network tests and tools/game_server: listens on 127.0.0.1 at an
// ephemeral port, reads client frames (checking the header, the check word and that the
// counter advances by one within a connection), echoes them as server frames when asked, and
// lets a test send well-formed, gzip or hostile bytes, stop reading, close or reset. Bounded:
// it gives up after `lifetime`, and joins every thread when destroyed.

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace harbor::testing {

class FakeGameServer {
 public:
  struct Frame {
    std::int32_t msgId = 0;
    std::vector<std::uint8_t> payload;
    std::uint32_t counter = 0;
    std::int64_t times = 0;
    int connection = 0;  // 1 for the first accepted connection, ...
  };
  struct Options {
    bool accept = true;  // false: listens with a backlog of 0 and never accepts
    bool echo = false;   // answer each frame with a server frame of the same id and payload
    std::chrono::seconds lifetime = std::chrono::seconds(60);
  };

  FakeGameServer();
  explicit FakeGameServer(Options options);
  ~FakeGameServer();
  FakeGameServer(const FakeGameServer&) = delete;
  FakeGameServer& operator=(const FakeGameServer&) = delete;

  int port() const { return m_port; }

  // Waits (bounded) until the condition on the server's state holds.
  bool waitForConnections(int count, std::chrono::milliseconds limit = std::chrono::seconds(10));
  bool waitForFrames(size_t count, std::chrono::milliseconds limit = std::chrono::seconds(10));
  std::vector<Frame> frames() const;
  // Header, check word or counter faults seen, one text each.
  std::vector<std::string> violations() const;
  // Bytes read from the client on the latest connection.
  size_t bytesRead() const;

  // To the latest connection: raw bytes, or a server frame (word, id, payload).
  void sendRaw(const std::vector<std::uint8_t>& bytes);
  void sendFrame(std::int32_t msgId, const std::vector<std::uint8_t>& payload, std::uint8_t flags = 0);
  void sendGzipFrame(std::int32_t msgId, const std::vector<std::uint8_t>& payload);
  void setEcho(bool echo);
  // While false the latest connection is not read, so the client's writes block.
  void setReading(bool reading);
  void closeConnection();  // orderly close
  void resetConnection();  // RST

  // Server frame bytes (word with flags and length, id, payload).
  static std::vector<std::uint8_t> serverFrame(std::int32_t msgId, const std::vector<std::uint8_t>& payload,
                                               std::uint8_t flags = 0);
  static std::vector<std::uint8_t> gzip(const std::vector<std::uint8_t>& bytes);
  void stop();

 private:
  struct Connection;
  void acceptLoop();
  void readLoop(std::shared_ptr<Connection> connection);
  std::shared_ptr<Connection> latest() const;

  Options m_options;
  int m_listen = -1;
  int m_port = 0;
  mutable std::mutex m_lock;
  std::condition_variable m_changed;
  bool m_stopping = false;
  std::vector<std::shared_ptr<Connection>> m_connections;
  std::vector<Frame> m_frames;
  std::vector<std::string> m_violations;
  std::vector<std::thread> m_threads;
  std::thread m_acceptThread;
  std::chrono::steady_clock::time_point m_deadline;
};

// A port on 127.0.0.1 where nothing listens (connects are refused).
int RefusingPort();

}  // namespace harbor::testing
