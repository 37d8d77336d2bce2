#pragma once
// NetPackageHandler: the framing layer of one connection.
//
// Client frame (big-endian, PackageHead then payload):
//   0 Length int32 (20 + payload) | 4 Times int64 (client-local ms) | 12 Magic int32 |
//   16 MsgId int32 | 20 payload
//   Magic = Length ^ counter ^ NetSettings::frameMask; the counter is process-wide, starts at
//   NetSettings::counterStart, and the value before each increase is used. It is never reset.
// Server frame (big-endian):
//   0 word: bits 0-22 L = 4 + payload, bits 24-31 flags | 4 msgId | 8 payload (L - 4 bytes,
//   gzip exactly when flags == 1)
//
// Threads: AddToSendQueue on any thread (the main thread in practice); LoopSendPackage on the
// connection's send loop thread only; DecodePackage and reset() on its job thread only.
// Messages are resolved to bytes when they are queued (a script message may only be asked on
// the main thread); the send pass frames bytes only, so the clock, the counter and the check
// word are read at framing.

#include <atomic>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "core/i_class_cache.h"
#include "net/imsg.h"
#include "net/net_byte_buffer.h"
#include "net/net_bytes_cache.h"

namespace harbor {

struct PackageHead {
  static constexpr int kSize = 20;
  std::int32_t Length = 0;
  std::int64_t Times = 0;
  std::int32_t Magic = 0;
  std::int32_t MsgId = 0;
};

// One queued frame's bytes (pooled). Given back, it returns its array to the byte pool.
class SendMsgEntry : public IClassCache {
 public:
  bool doCache() const override { return true; }
  void doCache(bool) override {}
  void FakeDtr() override;

  std::int32_t size = 0;
  std::int32_t msgId = 0;
  NetBytes buff;
};

class NetPackageHandler {
 public:
  static constexpr int MAX_SEND_SIZE = 8192;
  static constexpr int kReceiveCapacity = 30720;

  using SendFunc = std::function<void(const std::uint8_t* bytes, int size)>;
  using ConnectFunc = std::function<bool()>;
  using ReceiveCallback = std::function<void(std::int32_t msgId, NetBytes bytes, std::int32_t size)>;

  // What a DecodePackage call left behind.
  enum class DecodeResult { Ok, Refused, BadFrameLength };

  NetPackageHandler(SendFunc sendFunc, ConnectFunc connectFunc);

  // Queues size bytes of `bytes` as a frame of msgId. The array belongs to the send path from
  // now on. An array shorter than size (or a negative size) is refused with an error line.
  void AddToSendQueue(std::int32_t msgId, NetBytes bytes, std::int32_t size);
  // Resolves msg now (id asked up to five times, then data and size), copies its bytes into
  // a pool array and queues them; a pooled message goes back to the class cache. An error
  // raised by the message's answers is logged and the message dropped, never thrown.
  void AddToSendQueue(const std::shared_ptr<IMsg>& msg);

  // One pass of the send loop: packs queued frames into one write of at most MAX_SEND_SIZE.
  void LoopSendPackage();

  // One client frame in a pool array (possibly longer than the frame); sendSize its length.
  static NetBytes encodePackage(std::int32_t msgId, const std::uint8_t* data, int len, int& sendSize);

  // The bytes of one socket read (the array is taken over). BadFrameLength: a frame word
  // outside 4..the buffer cap was met; the connection is out of step and must close.
  DecodeResult DecodePackage(NetBytes bytes, int count, const ReceiveCallback& callback);
  static NetBytes unzipData(const std::uint8_t* bytes, int size, int& realSize);

  static void logErr(const std::string& text);

  // Drops what the last connection left: received bytes not yet framed (job thread), and
  // the unsent remainder of the current write (taken up by the next send pass).
  void resetForNewConnection();

  // Frames waiting in the send queue.
  int queued() const;
  // The current capacity of the receive buffer.
  int receiveCapacity() const { return receiveBuff->maxSize(); }

 private:
  void queueEncoded(const std::shared_ptr<IMsg>& msg);
  std::shared_ptr<SendMsgEntry> takeEntry();
  void resetByteBuffer(int count);

  SendFunc sendFunc;
  ConnectFunc connectFunc;  // stored, not used by the loop

  std::vector<std::uint8_t> m_sendOnceBuffer;
  int m_sendOnceSize = 0;
  NetBytes m_remainBuffer;
  int m_remainBufferIdx = 0;
  int m_remainBufferSize = 0;
  std::atomic<bool> m_dropUnsent{false};

  std::unique_ptr<NetByteBuffer> receiveBuff;

  mutable std::mutex m_queueLock;
  std::deque<std::shared_ptr<SendMsgEntry>> msgQueue;
};

// The process-wide frame counter (the next value to use).
std::uint32_t NetFrameCounterPeek();

}  // namespace harbor
