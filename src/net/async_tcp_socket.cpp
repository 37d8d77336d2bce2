/*
 * Runs one TCP connection on background threads: a job thread makes the status changes and
 * decodes, an I/O loop resolves, connects and reads, and a send loop writes queued messages.
 * Connecting queues a job that hands an operation to the I/O loop and waits for its result. Each
 * finished read comes back as a job, which posts the next read before decoding its own bytes.
 * Callbacks run on these background threads, not on the thread that called ConnectServer.
 */
#include "net/async_tcp_socket.h"

#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <stdexcept>
#include <vector>

#include "net/net_settings.h"
#include "platform/engine/console_log.h"

namespace harbor {
namespace {

// The lines the scripts' logs are read for, word for word.
constexpr const char* kConnecting = "请求连接服务器 ";
constexpr const char* kConnected = "连接服务器成功";
constexpr const char* kConnectedButNot = "连接完成后 状态为未连接";
constexpr const char* kReadStartFailed = "接受消息发生异常";
constexpr const char* kReadNoConnection = "接收消息时连接不存在";
constexpr const char* kReceivedDisconnected = "收到消息时连接断开 client == null || !client.Connected";
constexpr const char* kReadLengthBad = "断开连接, 收到消息时可读长度异常: ";
constexpr const char* kEndReadFailed = "EndRead异常 ";
constexpr const char* kSendNotConnectedClient = "发送消息时网络状态未连接: ";
constexpr const char* kSendNotConnected = "发送消息时网络未连接: ";
constexpr const char* kClientTypeName = "TcpClient";

// An error of the platform's socket layer: its code is reported as it is.
struct SocketError : std::runtime_error {
  SocketError(int code, const std::string& what) : std::runtime_error(what), code(code) {}
  int code;
};

SocketError socketError(int code, const std::string& operation) {
  return SocketError(code, "Failed to " + operation + ": " + std::strerror(code) + ".");
}

}  // namespace

const char* SocketStatusName(SocketStatus status) {
  switch (status) {
    case SocketStatus::Unconnect: return "Unconnect";
    case SocketStatus::Connecting: return "Connecting";
    case SocketStatus::Connected: return "Connected";
  }
  return "Unknown";
}

void LogMsg(const std::string& text, LogType level) {
  switch (level) {
    case LogType::Err: engine::ConsoleLog::error(text); break;
    case LogType::Wrn: engine::ConsoleLog::warning(text); break;
    case LogType::Log: engine::ConsoleLog::info(text); break;
  }
}

// One client socket. The descriptor closes when the last holder (the state, the I/O thread in
// a read or connect, the send thread in a write) lets go, so it is never reused under them.
struct Client {
  Client(int fd, int family, std::uint64_t generation) : fd(fd), family(family), generation(generation) {}
  ~Client() {
    if (fd >= 0) ::close(fd);
  }
  // Both directions; a blocked read, write or connect returns.
  void shutdownBoth() {
    // Cleared before the shutdown, so a thread woken by it already sees the connection as down.
    connected.store(false);
    // The job thread and the send thread can both get here; the exchange lets one of them make the
    // call. The descriptor stays open, so its number cannot be handed to another socket yet.
    if (!shut.exchange(true)) ::shutdown(fd, SHUT_RDWR);
  }

  const int fd;
  const int family;
  const std::uint64_t generation;
  std::atomic<bool> connected{false};  // what the platform would report
  // Lets performConnect see that the socket was shut down while it was connecting, so that it does
  // not mark it connected afterwards.
  std::atomic<bool> shut{false};
};

// A connect under way, completed by the I/O thread.
struct ConnectOp {
  std::shared_ptr<Client> client;
  std::string host;
  int port = 0;
  // Guards finished, error and message, which the I/O thread writes and the waiting job thread
  // reads.
  std::mutex lock;
  std::condition_variable done;
  bool finished = false;
  int error = 0;  // 0: connected; else the socket error code
  std::string message;
  // Set on a timeout or a close. The shared pointer in ioPass keeps the operation alive after the
  // waiting job has given up on it.
  std::atomic<bool> cancelled{false};
};

// A read under way: which connection, and what it gave.
struct ReadOp {
  std::shared_ptr<Client> client;
  // Bytes placed in readBuffer. 0 with no error means the peer ended the stream.
  int count = 0;
  int error = 0;
};

// What the threads share. clientLock guards client, callbackLock the three callbacks, and ioLock
// pendingConnect and readRet; no method here takes one of these while holding another, and a new
// one should keep to that. The status and the flags in Client are atomic, so they are read without
// a lock.
struct AsyncTCPSocket::State : std::enable_shared_from_this<State> {
  // These callbacks capture this directly: a weak reference is not available yet in the
  // constructor, and msgHandler is a member, so it is destroyed with the state.
  State() : msgHandler([this](const std::uint8_t* b, int n) { sendBuff(b, n); }, [this] { return isConnected(); }) {}

  std::string ip;           // as given, suffix included
  std::string connectHost;  // the host part createClient chose
  std::int32_t port = 0;
  std::atomic<SocketStatus> netStatus{SocketStatus::Unconnect};

  mutable std::mutex clientLock;
  std::shared_ptr<Client> client;
  std::uint64_t nextGeneration = 1;

  std::mutex callbackLock;
  CodeCallback connectRetCb, disconnectedCb;
  ReceiveCallback receiveCb;

  // Work for the I/O thread.
  std::mutex ioLock;
  std::condition_variable ioWake;
  std::shared_ptr<ConnectOp> pendingConnect;
  std::shared_ptr<ReadOp> readRet;  // the outstanding read
  std::function<int()> backlog;
  std::vector<std::uint8_t> readBuffer = std::vector<std::uint8_t>(kReadSize);

  std::unique_ptr<ThreadHandler> normalHandler;
  std::unique_ptr<ThreadLoopHandler> sendHandler;
  std::unique_ptr<ThreadLoopHandler> ioHandler;
  NetPackageHandler msgHandler;

  // Returns a counted copy, so the descriptor stays open for as long as the caller holds the
  // result, even if the client is dropped meanwhile.
  std::shared_ptr<Client> currentClient() const {
    std::lock_guard lock(clientLock);
    return client;
  }
  bool isConnected() const {
    auto c = currentClient();
    return c && c->connected.load();
  }

  // The callback is copied under the lock and run outside it, so it may call ConnectServer, which
  // takes the same lock, without deadlock.
  void reportConnect(std::int32_t code) {
    CodeCallback cb;
    {
      std::lock_guard lock(callbackLock);
      cb = connectRetCb;
    }
    if (cb) cb(code);
  }
  void reportDisconnect(std::int32_t code) {
    CodeCallback cb;
    {
      std::lock_guard lock(callbackLock);
      cb = disconnectedCb;
    }
    if (cb) cb(code);
  }

  // A job pushed before startBackThread has made the handler is dropped silently. The weak
  // reference means that a waiting job neither keeps the state alive nor runs after it is gone.
  void pushJob(std::function<void(State&)> job) {
    std::weak_ptr<State> weak = weak_from_this();
    if (normalHandler) normalHandler->PushHandler([weak, job = std::move(job)] {
        if (auto self = weak.lock()) job(*self);
      });
  }
  // Queued, so that any thread may ask for a close while the status change itself stays on the job
  // thread.
  void queueClose(bool notify) {
    pushJob([notify](State& s) { s.threadCloseSocket(notify); });
  }

  void startBackThread() {
    // The state owns the handlers, so a strong reference in their functions would form a cycle and
    // the state would never be freed. Handlers that are still running are kept; missing or stopped
    // ones are replaced.
    std::weak_ptr<State> weak = weak_from_this();
    if (!normalHandler || !normalHandler->IsRunning()) {
      normalHandler = std::make_unique<ThreadHandler>(3);
      normalHandler->Start(-1);
    }
    if (!sendHandler || !sendHandler->IsRunning()) {
      sendHandler = std::make_unique<ThreadLoopHandler>(
          [weak](const std::any&) {
            if (auto self = weak.lock()) self->msgHandler.LoopSendPackage();
          },
          10);
      sendHandler->Start();
    }
    if (!ioHandler || !ioHandler->IsRunning()) {
      ioHandler = std::make_unique<ThreadLoopHandler>(
          [weak](const std::any&) {
            if (auto self = weak.lock()) self->ioPass();
          },
          0);
      ioHandler->Start();
    }
  }

  // --- job thread ---

  void createClient() {
    if (currentClient()) return;
    int family = AF_INET;
    std::string address = ip;
    try {
      const std::string joined = GetIPv6(ip, std::to_string(port));
      std::vector<std::string> pieces;
      for (size_t start = 0;;) {
        const size_t at = joined.find("&&", start);
        pieces.push_back(joined.substr(start, at == std::string::npos ? std::string::npos : at - start));
        if (at == std::string::npos) break;
        start = at + 2;
      }
      // The address family comes from the second piece. "h&&ipv6" is joined to "h&&ipv6&&ipv4", so
      // the host becomes "h" over IPv6; a plain "h" is joined to "h&&ipv4" and stays as given over
      // IPv4.
      if (pieces.size() >= 2 && pieces[1] == "ipv6") {
        address = pieces[0];
        family = AF_INET6;
      }
    } catch (const std::exception& e) {
      // A failure here is reported but does not end the attempt, which goes on over IPv4 and
      // reports its own result later.
      LogMsg(e.what(), LogType::Err);
      reportConnect(std::int32_t(NetCode::CreateTCPErr));
      family = AF_INET;
    }
    connectHost = address;
    // Non-blocking, so connect returns at once and performConnect can wait in short steps that
    // notice a cancel. The close-on-exec flag keeps the descriptor out of programs started by this
    // process.
    const int fd = ::socket(family, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0) throw socketError(errno, "create a socket");
    // Turns off the batching of small writes, so a short message does not wait for earlier data to
    // be acknowledged.
    const int one = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    std::lock_guard lock(clientLock);
    client = std::make_shared<Client>(fd, family, nextGeneration++);
  }

  void dropClient() {
    std::shared_ptr<Client> old;
    {
      std::lock_guard lock(clientLock);
      old = std::move(client);
    }
    if (old) old->shutdownBoth();
  }

  // Carries one attempt from start to result, blocking its thread for up to connectTimeoutMs while
  // the I/O loop does the network work.
  void threadConnectServer() {
    LogMsg(kConnecting + ip + ":" + std::to_string(port), LogType::Log);
    // A live or pending connection is left alone, but ConnectServer has already installed the new
    // callbacks: the refusal goes to the new connectRetCb, and later data to the new receiveCb.
    const SocketStatus status = netStatus.load();
    if (status == SocketStatus::Connected) return reportConnect(std::int32_t(NetCode::IsConnected));
    if (status == SocketStatus::Connecting) return reportConnect(std::int32_t(NetCode::IsConnecting));
    try {
      createClient();
      netStatus.store(SocketStatus::Connecting);
      auto op = std::make_shared<ConnectOp>();
      op->client = currentClient();
      op->host = connectHost;
      op->port = port;
      {
        std::lock_guard lock(ioLock);
        pendingConnect = op;
      }
      ioWake.notify_all();
      bool finished;
      {
        std::unique_lock lock(op->lock);
        // The predicate covers a result that arrives before the wait begins as well as spurious
        // wakeups; false means that the time ran out with no result.
        finished = op->done.wait_for(lock, std::chrono::milliseconds(NetSettings::connectTimeoutMs), [&] { return op->finished; });
      }
      if (finished) {
        onConnectFinish(*op);
      } else {
        op->cancelled.store(true);
        onConnectTimeOut();
      }
    } catch (const SocketError& e) {
      // Caught ahead of std::exception, its base, so the caller gets the system's error code and
      // not CreateTCPErr.
      failConnect(e.what(), e.code);
    } catch (const std::exception& e) {
      failConnect(e.what(), std::int32_t(NetCode::CreateTCPErr));
    }
  }

  void failConnect(const std::string& message, std::int32_t code) {
    // createClient keeps an existing client, so the failed one has to go for the next attempt to
    // open a new socket. The status is reset before the report, so the callback already reads
    // Unconnect.
    dropClient();
    netStatus.store(SocketStatus::Unconnect);
    LogMsg(message, LogType::Err);
    reportConnect(code);
  }

  void onConnectFinish(const ConnectOp& op) {
    auto c = currentClient();
    // The client was closed or replaced during the wait, so this result belongs to a connection no
    // longer in use.
    if (!c || c != op.client) {
      netStatus.store(SocketStatus::Unconnect);
      return reportConnect(std::int32_t(NetCode::TCPNullErr));
    }
    // A refused or unreachable peer is a socket error: its code goes to the caller as it is.
    if (op.error != 0) throw SocketError(op.error, op.message);
    if (c->connected.load()) {
      LogMsg(kConnected, LogType::Log);
      // Comes before the status change: sendBuff writes only when the status is Connected, so no
      // byte goes out on the new connection until the handler has been reset.
      msgHandler.resetForNewConnection();  // a reconnect starts clean
      netStatus.store(SocketStatus::Connected);
      reportConnect(std::int32_t(NetCode::Success));
      // The first read is posted after the success report, so the caller hears of the connection
      // before it gets any data from it.
      beginReceiveData();
    } else {
      LogMsg(kConnectedButNot, LogType::Err);
      netStatus.store(SocketStatus::Unconnect);
      reportConnect(std::int32_t(NetCode::ConnectFalse));
    }
  }

  void onConnectTimeOut() {
    if (netStatus.load() != SocketStatus::Connecting) return;
    // The close is silent because the caller hears TimeOut through connectRetCb instead. The
    // status stays Connecting until the queued close runs.
    queueClose(false);
    reportConnect(std::int32_t(NetCode::TimeOut));
  }

  // Posts a single read for the I/O loop. The next one is posted when the result of this one has
  // been copied out, so one buffer is enough.
  void beginReceiveData() {
    auto c = currentClient();
    if (!c || !c->connected.load()) {
      LogMsg(kReadNoConnection, LogType::Err);
      return reportDisconnect(std::int32_t(NetCode::ConnectFalse));
    }
    auto op = std::make_shared<ReadOp>();
    op->client = c;
    {
      std::lock_guard lock(ioLock);
      readRet = op;
    }
    ioWake.notify_all();
  }

  void threadReceiveData(const std::shared_ptr<ReadOp>& op) {
    auto c = currentClient();
    // A completion of an earlier (or closed) connection: nobody waits for it.
    if (op->client != c) return;
    // A posted read holds a non-null client, so passing the comparison above also means that c is
    // not null.
    if (!c->connected.load()) {
      LogMsg(kReceivedDisconnected, LogType::Err);
      reportDisconnect(std::int32_t(NetCode::EndReadErr));
      // Closing here too keeps the status from staying Connected with no read pending.
      queueClose(true);
      return;
    }
    try {
      // Thrown to the handler below, which passes the system's error code to disconnectedCb.
      if (op->error != 0) throw socketError(op->error, "read from the server");
      if (op->count < 1) {
        LogMsg(kReadLengthBad + std::to_string(op->count), LogType::Err);
        reportDisconnect(std::int32_t(NetCode::EndReadErr));
        // The close adds a second report, so disconnectedCb hears EndReadErr first and then
        // Closed.
        queueClose(true);
        return;
      }
      NetBytes bytes = GlobalNetBytesCache::Alloc(op->count);
      std::memcpy(bytes->data.data(), readBuffer.data(), static_cast<size_t>(op->count));
      const int count = op->count;
      // Must follow the copy: once the next read is posted, the I/O thread may overwrite
      // readBuffer. Posting before decoding lets the next bytes arrive while these are handled.
      beginReceiveData();
      ReceiveCallback cb;
      {
        std::lock_guard lock(callbackLock);
        cb = receiveCb;
      }
      if (msgHandler.DecodePackage(std::move(bytes), count, cb) == NetPackageHandler::DecodeResult::BadFrameLength) {
        // The stream is out of step: nothing after this word can be framed.
        reportDisconnect(std::int32_t(NetCode::EndReadErr));
        queueClose(true);
      }
    } catch (const SocketError& e) {
      LogMsg(kEndReadFailed + std::string(e.what()), LogType::Err);
      reportDisconnect(e.code);
      queueClose(true);
    } catch (const std::exception& e) {
      LogMsg(kEndReadFailed + std::string(e.what()), LogType::Err);
      reportDisconnect(std::int32_t(NetCode::EndReadErr));
      queueClose(true);
    }
  }

  void threadCloseSocket(bool notify) {
    // Several failures of one connection can each queue a close; after the first, the others
    // return here while the status is still Unconnect, so Closed is not repeated.
    if (netStatus.load() == SocketStatus::Unconnect) return;
    netStatus.store(SocketStatus::Unconnect);
    {
      std::lock_guard lock(ioLock);
      // Cleared before the socket is shut down, so a poll woken by the shutdown finds that its
      // read is no longer wanted and drops the result.
      readRet.reset();
      if (pendingConnect) pendingConnect->cancelled.store(true);
      pendingConnect.reset();
    }
    dropClient();
    msgHandler.resetForNewConnection();
    if (notify) reportDisconnect(std::int32_t(NetCode::Closed));
  }

  // --- I/O thread ---

  void ioPass() {
    std::shared_ptr<ConnectOp> connectOp;
    std::shared_ptr<ReadOp> readOp;
    {
      std::unique_lock lock(ioLock);
      // The time limit hands control back to the loop handler even when there is nothing to do.
      ioWake.wait_for(lock, std::chrono::milliseconds(20), [&] { return pendingConnect || readRet; });
      connectOp = std::move(pendingConnect);
      pendingConnect.reset();
      // Copied, not moved: the read stays in readRet until it completes, which is how a close in
      // between can be noticed below.
      readOp = readRet;
    }
    if (connectOp) return performConnect(*connectOp);
    if (!readOp) return;
    if (backlog && backlog() > NetSettings::receiveHighWater) {
      // Let the main thread catch up; the server's writes wait meanwhile.
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
      // readRet is untouched, so the next pass tries the same read again.
      return;
    }
    pollfd p{readOp->client->fd, POLLIN, 0};
    const int ready = ::poll(&p, 1, 20);
    if (ready == 0 || (ready < 0 && errno == EINTR)) return;
    int count = 0, error = 0;
    if (ready < 0) {
      error = errno;
    } else {
      const ssize_t n = ::recv(readOp->client->fd, readBuffer.data(), readBuffer.size(), MSG_DONTWAIT);
      // Readiness does not guarantee data. The read stays pending and is tried again, so this is
      // not taken for an error or an end of stream.
      if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)) return;
      if (n < 0) error = errno;
      count = n < 0 ? 0 : static_cast<int>(n);
    }
    {
      std::lock_guard lock(ioLock);
      if (readRet != readOp) return;  // closed meanwhile: nobody waits for it
      // Done under the same lock as the comparison, so a close cannot slip in between the two.
      readRet.reset();
    }
    readOp->count = count;
    readOp->error = error;
    pushJob([readOp](State& s) { s.threadReceiveData(readOp); });
  }

  void performConnect(ConnectOp& op) {
    // Each way out of performConnect must call this once, or the job thread waits for the whole
    // timeout.
    auto finish = [&op](int error, std::string message) {
      std::lock_guard lock(op.lock);
      op.error = error;
      op.message = std::move(message);
      op.finished = true;
      op.done.notify_all();
    };
    addrinfo hints{};
    hints.ai_family = op.client->family;
    hints.ai_socktype = SOCK_STREAM;
    // The port is already in digits, so no service name is looked up. AI_V4MAPPED lets an IPv6
    // socket reach a host that has only IPv4 addresses.
    hints.ai_flags = AI_NUMERICSERV | (op.client->family == AF_INET6 ? AI_V4MAPPED : 0);
    addrinfo* found = nullptr;
    const int rc = ::getaddrinfo(op.host.c_str(), std::to_string(op.port).c_str(), &hints, &found);
    if (rc != 0) {
      // Resolver codes are not errno values, so they are reported as EHOSTUNREACH, except
      // EAI_SYSTEM, for which errno holds the cause.
      const int code = rc == EAI_SYSTEM ? errno : EHOSTUNREACH;
      return finish(code, "Failed to resolve '" + op.host + "': " + ::gai_strerror(rc) + ".");
    }
    // Survives only if the loop body never runs, as when the attempt was cancelled while the name
    // was being resolved.
    int error = ECONNREFUSED;
    for (addrinfo* a = found; a && !op.cancelled.load(); a = a->ai_next) {
      if (::connect(op.client->fd, a->ai_addr, a->ai_addrlen) == 0) {
        error = 0;
        break;
      }
      if (errno != EINPROGRESS) {
        error = errno;
        continue;
      }
      pollfd p{op.client->fd, POLLOUT, 0};
      int ready = 0;
      // Waits in steps of 20 ms, so a cancel is noticed soon; 0 from poll means only that the step
      // ran out.
      while (!op.cancelled.load() && (ready = ::poll(&p, 1, 20)) == 0) {
      }
      if (ready <= 0) {
        error = op.cancelled.load() ? ECANCELED : errno;
        break;
      }
      socklen_t len = sizeof error;
      // A writable socket means the connect has ended, not that it worked. SO_ERROR gives the
      // outcome, 0 for success.
      if (::getsockopt(op.client->fd, SOL_SOCKET, SO_ERROR, &error, &len) != 0) error = errno;
      break;  // one non-blocking connect per socket
    }
    ::freeaddrinfo(found);
    // Set before finish wakes the job thread, because onConnectFinish reads connected straight
    // away.
    if (error == 0 && !op.client->shut.load()) op.client->connected.store(true);
    finish(error, error == 0 ? std::string() : "Failed to connect to '" + op.host + ":" + std::to_string(op.port) +
                                                   "': " + std::strerror(error) + ".");
  }

  // --- send loop thread ---

  void sendBuff(const std::uint8_t* bytes, int size) {
    const SocketStatus status = netStatus.load();
    auto c = currentClient();
    if (status == SocketStatus::Connected && c && c->connected.load()) {
      if (!writeAll(*c, bytes, size)) {
        // SendErr goes out through connectRetCb; disconnectedCb is called later, by the read path.
        reportConnect(std::int32_t(NetCode::SendErr));
        // The stream is out of step now: the read path reports -90 then -333.
        c->shutdownBoth();
      }
    } else if (status == SocketStatus::Connected) {
      LogMsg(kSendNotConnectedClient + std::string(kClientTypeName), LogType::Err);
    } else {
      LogMsg(kSendNotConnected + std::string(SocketStatusName(status)), LogType::Err);
    }
  }

  // Sends the whole block in as many partial writes as it takes. The timeout limits one stall, not
  // the total: it starts again after each piece that moves, so a slow but steady peer never trips
  // it. On false, part of the block may already have gone out.
  bool writeAll(const Client& c, const std::uint8_t* bytes, int size) {
    int sent = 0;
    while (sent < size) {
      pollfd p{c.fd, POLLOUT, 0};
      const int ready = ::poll(&p, 1, NetSettings::writeTimeoutMs);
      if (ready < 0 && errno == EINTR) continue;
      if (ready == 0) {
        LogMsg("Failed to write to the server: nothing moved for " + std::to_string(NetSettings::writeTimeoutMs) + " ms.",
               LogType::Err);
        return false;
      }
      // MSG_NOSIGNAL turns a write to a closed peer into an EPIPE error in place of a signal that
      // would by default end the process. A failed poll takes the same error branch with its own
      // errno.
      const ssize_t n = ready < 0 ? -1 : ::send(c.fd, bytes + sent, static_cast<size_t>(size - sent), MSG_NOSIGNAL | MSG_DONTWAIT);
      if (n < 0) {
        if (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR) continue;
        LogMsg("Failed to write to the server: " + std::string(std::strerror(errno)) + ".", LogType::Err);
        return false;
      }
      sent += static_cast<int>(n);
    }
    return true;
  }
};

AsyncTCPSocket::AsyncTCPSocket() : m_state(std::make_shared<State>()) {}

AsyncTCPSocket::~AsyncTCPSocket() {
  // Threads hold only weak references; stopping them here lets nothing outlive the state.
  if (m_state->ioHandler) m_state->ioHandler->Stop();
  if (m_state->sendHandler) m_state->sendHandler->Stop();
  if (m_state->normalHandler) m_state->normalHandler->Stop();
  // Shuts down a connection that is still open without calling disconnectedCb.
  m_state->dropClient();
}

std::string AsyncTCPSocket::GetIPv6(const std::string& host, const std::string&) { return host + "&&ipv4"; }

// Returns before the attempt is made; the result comes through connectRetCb. The threads must be
// started first, since pushJob drops work without a handler, and the callbacks are installed
// before the job that reports to them. The address travels inside the job, so ip and port are
// written on the job thread.
void AsyncTCPSocket::ConnectServer(const std::string& ip, std::int32_t port, CodeCallback connectRetCb,
                                   CodeCallback disconnectedCb, ReceiveCallback receiveCb) {
  State& s = *m_state;
  s.startBackThread();
  {
    std::lock_guard lock(s.callbackLock);
    s.connectRetCb = std::move(connectRetCb);
    s.disconnectedCb = std::move(disconnectedCb);
    s.receiveCb = std::move(receiveCb);
  }
  s.pushJob([ip, port](State& st) {
    st.ip = ip;
    st.port = port;
    st.threadConnectServer();
  });
}

// Before the first ConnectServer there is no handler and nothing to close. Otherwise the close
// happens later, so IsConnected may still be true on return.
void AsyncTCPSocket::CloseSocket(bool notify) {
  if (!m_state->normalHandler) return;
  m_state->queueClose(notify);
}

bool AsyncTCPSocket::IsConnected() const { return m_state->isConnected(); }

SocketStatus AsyncTCPSocket::netStatus() const { return m_state->netStatus.load(); }

// Only queues the message, whatever the status; the send loop writes it later.
void AsyncTCPSocket::SendToServer(std::int32_t msgId, NetBytes bytes, std::int32_t size) {
  m_state->msgHandler.AddToSendQueue(msgId, std::move(bytes), size);
}

void AsyncTCPSocket::SendToServer(const std::shared_ptr<IMsg>& msg) { m_state->msgHandler.AddToSendQueue(msg); }

// The probe is called on the I/O thread, so it must be fit to run there. An empty function turns
// the throttling of reads off.
void AsyncTCPSocket::setBacklogProbe(std::function<int()> probe) {
  std::lock_guard lock(m_state->ioLock);
  m_state->backlog = std::move(probe);
}

}  // namespace harbor
