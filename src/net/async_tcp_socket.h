#pragma once
// AsyncTCPSocket: one TCP connection to the game server. Connect, receive completions and
// close run one at a time on the connection's job thread (3 ms passes); the send loop thread
// packs and writes frames every 10 ms; an I/O thread performs the blocking connect and reads
// and only queues their completions as jobs. Results are NetCode values reported through the
// connect and disconnect callbacks, which run on the job thread (and SendErr on the send
// thread): the receiver hands them to its own thread.
//
// Closing shuts the socket down in both directions first; the descriptor is released only
// when the reader and the writer have let go, and every read completion carries the
// generation of its connection, so a reconnect never sees bytes of an earlier one. The three
// threads live until ThreadHandler::StopAll; nothing is joined on close.

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

#include "core/thread_handler.h"
#include "core/thread_loop_handler.h"
#include "net/net_package_handler.h"

namespace harbor {

// Result codes; a positive value is the platform's socket error code, passed through.
enum class NetCode : std::int32_t {
  Unknown = -100,
  CreateTCPErr = -99,
  ConnectErr = -98,
  EndConnectErr = -97,
  ConnectFalse = -96,
  ReciveDisconnect = -95,
  CloseErr = -94,
  TCPNullErr = -93,
  SendErr = -92,
  ReceiveErr = -91,
  EndReadErr = -90,
  IsConnecting = -89,
  IsConnected = -88,
  TimeOut = -111,
  Success = -222,
  Closed = -333,
};

enum class SocketStatus : std::int32_t { Unconnect = 0, Connecting = 1, Connected = 2 };
enum class LogType : std::int32_t { Err = 0, Wrn = 1, Log = 2 };

const char* SocketStatusName(SocketStatus status);
// Writes text to the engine log at the level.
void LogMsg(const std::string& text, LogType level);

class AsyncTCPSocket {
 public:
  static constexpr int kReadSize = 8192;
  using CodeCallback = std::function<void(std::int32_t code)>;
  using ReceiveCallback = NetPackageHandler::ReceiveCallback;

  AsyncTCPSocket();
  ~AsyncTCPSocket();
  AsyncTCPSocket(const AsyncTCPSocket&) = delete;
  AsyncTCPSocket& operator=(const AsyncTCPSocket&) = delete;

  // Starts the threads when they do not run, stores address and callbacks (a later call
  // replaces them) and queues the connect job. Returns at once. Main thread.
  void ConnectServer(const std::string& ip, std::int32_t port, CodeCallback connectRetCb, CodeCallback disconnectedCb,
                     ReceiveCallback receiveCb);
  // Queues the close job; with notify it reports Closed. Nothing when never connected.
  void CloseSocket(bool notify);
  bool IsConnected() const;
  void SendToServer(std::int32_t msgId, NetBytes bytes, std::int32_t size);
  void SendToServer(const std::shared_ptr<IMsg>& msg);
  // host + "&&ipv4" (the port is not used).
  static std::string GetIPv6(const std::string& host, const std::string& port);

  SocketStatus netStatus() const;
  // Records waiting for the receiver; above NetSettings::receiveHighWater reading pauses.
  void setBacklogProbe(std::function<int()> probe);

  struct State;  // shared with the threads

 private:
  std::shared_ptr<State> m_state;
};

}  // namespace harbor
