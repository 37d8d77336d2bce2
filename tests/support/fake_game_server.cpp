/*
 * Runs a TCP peer on loopback with one accept thread and one reader thread per connection. The
 * accept thread registers each Connection and starts its reader, which cuts the byte stream into
 * frames, records them with their faults and may echo them. m_lock guards the lists and flags, and
 * m_changed wakes tests waiting on them. Each connection's writeLock keeps whole writes from
 * mixing and is not taken while m_lock is held, so a blocked send does not hold up stop().
 */
#include "support/fake_game_server.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>
#include <zlib.h>

#include <atomic>
#include <cstring>

#include "net/net_settings.h"

namespace harbor::testing {

// Shared by m_connections and the reader thread, so the descriptor stays open until both let go,
// unless a reset closed it first. fd is atomic because stop() loads it without writeLock while the
// reader may set it to -1.
struct FakeGameServer::Connection {
  std::atomic<int> fd{-1};
  int index = 0;
  std::mutex writeLock;
  bool reading = true;
  bool resetRequested = false;
  bool hasCounter = false;
  std::uint32_t lastCounter = 0;
  size_t bytesRead = 0;
  ~Connection() {
    if (fd >= 0) ::close(fd);
  }
};

namespace {

int listenOn(int backlog, int& port) {
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  const int one = 1;
  ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
  // Small buffers (inherited by accepted sockets), so a server that stops reading blocks the
  // client's writes soon.
  const int small = 64 * 1024;
  ::setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &small, sizeof small);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  addr.sin_port = 0;
  if (::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || ::listen(fd, backlog) != 0) {
    ::close(fd);
    return -1;
  }
  socklen_t len = sizeof addr;
  ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
  port = ntohs(addr.sin_port);
  return fd;
}

// Loops because send may take only part of the bytes. Gives up silently on an error or a negative
// fd; MSG_NOSIGNAL makes a write to a closed peer an error instead of a SIGPIPE that would end the
// process.
void writeAll(int fd, const std::uint8_t* bytes, size_t size) {
  while (fd >= 0 && size > 0) {
    const ssize_t n = ::send(fd, bytes, size, MSG_NOSIGNAL);
    if (n <= 0) return;
    bytes += n;
    size -= static_cast<size_t>(n);
  }
}

std::uint32_t be32(const std::uint8_t* p) {
  return std::uint32_t(p[0]) << 24 | std::uint32_t(p[1]) << 16 | std::uint32_t(p[2]) << 8 | p[3];
}

}  // namespace

FakeGameServer::FakeGameServer() : FakeGameServer(Options{}) {}

FakeGameServer::FakeGameServer(Options options) : m_options(options) {
  m_deadline = std::chrono::steady_clock::now() + options.lifetime;
  m_listen = listenOn(options.accept ? 64 : 0, m_port);
  if (m_listen >= 0 && options.accept) m_acceptThread = std::thread([this] { acceptLoop(); });
}

FakeGameServer::~FakeGameServer() {
  // The accept thread is joined before the readers because it is the one that adds to m_threads;
  // after that the list no longer changes under the loop.
  stop();
  if (m_acceptThread.joinable()) m_acceptThread.join();
  for (auto& t : m_threads) t.join();
  if (m_listen >= 0) ::close(m_listen);
}

// Shutting the sockets down wakes readers and blocked sends, while closing is left to others. A
// connection registered just after this still ends, since its reader checks m_stopping first.
void FakeGameServer::stop() {
  std::lock_guard lock(m_lock);
  m_stopping = true;
  for (auto& c : m_connections)
    if (c->fd >= 0) ::shutdown(c->fd, SHUT_RDWR);
  m_changed.notify_all();
}

void FakeGameServer::acceptLoop() {
  int index = 0;
  for (;;) {
    {
      std::lock_guard lock(m_lock);
      if (m_stopping || std::chrono::steady_clock::now() > m_deadline) return;
    }
    pollfd p{m_listen, POLLIN, 0};
    // The 20 ms limit bounds how long a stop or the deadline goes unnoticed.
    if (::poll(&p, 1, 20) <= 0) continue;
    const int fd = ::accept4(m_listen, nullptr, nullptr, SOCK_CLOEXEC);
    if (fd < 0) continue;
    auto connection = std::make_shared<Connection>();
    connection->fd = fd;
    connection->index = ++index;
    std::lock_guard lock(m_lock);
    m_connections.push_back(connection);
    m_threads.emplace_back([this, connection] { readLoop(connection); });
    m_changed.notify_all();
  }
}

void FakeGameServer::readLoop(std::shared_ptr<Connection> c) {
  std::vector<std::uint8_t> pending;
  std::uint8_t chunk[16384];
  for (;;) {
    {
      std::lock_guard lock(m_lock);
      if (m_stopping || std::chrono::steady_clock::now() > m_deadline) return;
    }
    bool reading, reset;
    {
      std::lock_guard lock(m_lock);
      reading = c->reading;
      reset = c->resetRequested;
    }
    if (reset) {
      // Linger 0 makes the close send RST; only this thread uses the descriptor, so it closes it.
      linger l{1, 0};
      ::setsockopt(c->fd, SOL_SOCKET, SO_LINGER, &l, sizeof l);
      std::lock_guard w(c->writeLock);
      ::close(c->fd);
      c->fd = -1;
      return;
    }
    if (!reading) {
      // Not reading: the client's writes fill the socket buffers and then block.
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
      continue;
    }
    pollfd p{c->fd, POLLIN, 0};
    if (::poll(&p, 1, 20) <= 0) continue;
    const ssize_t n = ::recv(c->fd, chunk, sizeof chunk, 0);
    if (n <= 0) return;
    pending.insert(pending.end(), chunk, chunk + n);
    std::vector<Frame> parsed;
    std::vector<std::string> faults;
    size_t at = 0;
    // A frame has a 20-byte header, and its length counts that header: length 25 means 5 payload
    // bytes. TCP may split or join frames, so an unfinished one waits in pending for the next
    // recv.
    while (pending.size() - at >= 20) {
      const std::uint32_t length = be32(&pending[at]);
      // A length under 20 could not cover the header, and 0 would keep the loop from advancing.
      // After a bad length the next frame's start is unknown, so everything pending is dropped.
      if (length < 20 || length > (64u << 20)) {
        faults.push_back("bad length " + std::to_string(length));
        at = pending.size();
        break;
      }
      if (pending.size() - at < length) break;
      Frame f;
      f.times = static_cast<std::int64_t>(std::uint64_t(be32(&pending[at + 4])) << 32 | be32(&pending[at + 8]));
      const std::uint32_t magic = be32(&pending[at + 12]);
      f.msgId = static_cast<std::int32_t>(be32(&pending[at + 16]));
      f.payload.assign(pending.begin() + static_cast<long>(at + 20), pending.begin() + static_cast<long>(at + length));
      // The check word is counter ^ length ^ mask, so XOR with the last two gives the counter
      // back.
      f.counter = magic ^ length ^ NetSettings::frameMask;
      f.connection = c->index;
      // The first frame only sets the starting value; each later one must add one, wrapping from
      // 0xFFFFFFFF to 0.
      if (c->hasCounter && f.counter != c->lastCounter + 1)
        faults.push_back("counter " + std::to_string(f.counter) + " after " + std::to_string(c->lastCounter));
      c->hasCounter = true;
      c->lastCounter = f.counter;
      parsed.push_back(std::move(f));
      at += length;
    }
    pending.erase(pending.begin(), pending.begin() + static_cast<long>(at));
    bool echo;
    {
      std::lock_guard lock(m_lock);
      c->bytesRead += static_cast<size_t>(n);
      echo = m_options.echo;
      // Copied, not moved, because the echo below still needs the payloads.
      for (auto& f : parsed) m_frames.push_back(f);
      for (auto& v : faults) m_violations.push_back(std::move(v));
      m_changed.notify_all();
    }
    if (echo) {
      std::lock_guard w(c->writeLock);
      for (auto& f : parsed) {
        auto bytes = serverFrame(f.msgId, f.payload);
        writeAll(c->fd, bytes.data(), bytes.size());
      }
    }
  }
}

bool FakeGameServer::waitForConnections(int count, std::chrono::milliseconds limit) {
  std::unique_lock lock(m_lock);
  return m_changed.wait_for(lock, limit, [&] { return static_cast<int>(m_connections.size()) >= count; });
}

bool FakeGameServer::waitForFrames(size_t count, std::chrono::milliseconds limit) {
  std::unique_lock lock(m_lock);
  return m_changed.wait_for(lock, limit, [&] { return m_frames.size() >= count; });
}

std::vector<FakeGameServer::Frame> FakeGameServer::frames() const {
  std::lock_guard lock(m_lock);
  return m_frames;
}

std::vector<std::string> FakeGameServer::violations() const {
  std::lock_guard lock(m_lock);
  return m_violations;
}

size_t FakeGameServer::bytesRead() const {
  // latest() locks m_lock itself and the mutex is not recursive, so it must run before the lock
  // here.
  auto c = latest();
  std::lock_guard lock(m_lock);
  return c ? c->bytesRead : 0;
}

std::shared_ptr<FakeGameServer::Connection> FakeGameServer::latest() const {
  std::lock_guard lock(m_lock);
  return m_connections.empty() ? nullptr : m_connections.back();
}

void FakeGameServer::sendRaw(const std::vector<std::uint8_t>& bytes) {
  if (auto c = latest()) {
    std::lock_guard w(c->writeLock);
    writeAll(c->fd, bytes.data(), bytes.size());
  }
}

void FakeGameServer::sendFrame(std::int32_t msgId, const std::vector<std::uint8_t>& payload, std::uint8_t flags) {
  sendRaw(serverFrame(msgId, payload, flags));
}

void FakeGameServer::sendGzipFrame(std::int32_t msgId, const std::vector<std::uint8_t>& payload) {
  sendRaw(serverFrame(msgId, gzip(payload), 1));
}

void FakeGameServer::setEcho(bool echo) {
  std::lock_guard lock(m_lock);
  m_options.echo = echo;
}

void FakeGameServer::setReading(bool reading) {
  auto c = latest();
  std::lock_guard lock(m_lock);
  if (c) c->reading = reading;
}

// Only shuts the socket down; the reader then sees the end of the stream and returns. Taking
// writeLock lets a write in progress finish first.
void FakeGameServer::closeConnection() {
  auto c = latest();
  if (!c) return;
  std::lock_guard w(c->writeLock);
  if (c->fd >= 0) ::shutdown(c->fd, SHUT_RDWR);
}

// Only raises a flag; the reader closes the socket when it next comes round its loop, even while
// reading is off.
void FakeGameServer::resetConnection() {
  auto c = latest();
  std::lock_guard lock(m_lock);
  if (c) c->resetRequested = true;
}

// The word holds the flags in its top byte and the size of id plus payload in its low 23 bits.
// Three payload bytes with flags 1 give 0x01000007, then the id and the payload, 11 bytes in all.
std::vector<std::uint8_t> FakeGameServer::serverFrame(std::int32_t msgId, const std::vector<std::uint8_t>& payload,
                                                      std::uint8_t flags) {
  const std::uint32_t word = (static_cast<std::uint32_t>(payload.size() + 4) & 0x7FFFFFu) | (std::uint32_t(flags) << 24);
  std::vector<std::uint8_t> out;
  out.reserve(payload.size() + 8);
  for (int i = 3; i >= 0; --i) out.push_back(static_cast<std::uint8_t>(word >> (8 * i)));
  for (int i = 3; i >= 0; --i) out.push_back(static_cast<std::uint8_t>(static_cast<std::uint32_t>(msgId) >> (8 * i)));
  out.insert(out.end(), payload.begin(), payload.end());
  return out;
}

std::vector<std::uint8_t> FakeGameServer::gzip(const std::vector<std::uint8_t>& bytes) {
  z_stream s{};
  // Adding 16 to the window bits asks zlib for a gzip wrapper instead of a zlib one.
  deflateInit2(&s, Z_BEST_SPEED, Z_DEFLATED, 16 + MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
  // Sized for the worst case, so a single deflate call with Z_FINISH can complete; total_out then
  // trims the buffer.
  std::vector<std::uint8_t> out(deflateBound(&s, bytes.size()) + 32);
  s.next_in = const_cast<Bytef*>(bytes.data());
  s.avail_in = static_cast<uInt>(bytes.size());
  s.next_out = out.data();
  s.avail_out = static_cast<uInt>(out.size());
  deflate(&s, Z_FINISH);
  out.resize(s.total_out);
  deflateEnd(&s);
  return out;
}

// Binds an ephemeral port through listenOn to learn a free number, then closes it before
// returning.
int RefusingPort() {
  int port = 0;
  const int fd = listenOn(1, port);
  ::close(fd);  // nothing listens there now
  return port;
}

}  // namespace harbor::testing
