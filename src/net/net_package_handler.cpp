/*
 * Turns queued messages into framed writes and received bytes back into messages. On the way out,
 * a message is copied to a pool array, waits in the locked queue, and is framed and packed by the
 * send pass, which carries a frame that does not fit over to the next pass. On the way in, each
 * read is appended to the receive buffer, and complete frames are cut off, inflated when flagged
 * and handed to the callback. The two directions share no buffers, so only the queue needs the
 * mutex and a reset reaches the send side through an atomic flag.
 */
#include "net/net_package_handler.h"

#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <exception>
#include <span>

#include "core/class_cache_manager.h"
#include "core/time_utils.h"
#include "core/xbuffer.h"
#include "net/net_settings.h"
#include "platform/engine/console_log.h"

namespace harbor {
namespace {

// The frame counter: one per process, atomic and wrapping, started once and never reset.
std::atomic<std::uint32_t>& frameCounter() {
  // Initialised on the first call, so counterStart has to be set before the first frame or peek;
  // later changes to it have no effect.
  static std::atomic<std::uint32_t> counter{NetSettings::counterStart};
  return counter;
}

// Texts the scripts' logs are searched for, word for word.
constexpr const char* kInvalidIdNotScript = "消息id异常 > 消息不是一个ILBaseMessageAdapter.Adaptor > ";
constexpr const char* kInvalidIdScript = "消息id异常 > ";
constexpr const char* kInvalidIdNoInstance = "消息id异常 ad.instance == null >";
constexpr const char* kDecodeBadInput = "接受数据异常: bytesToRead <= 0 || bytes == null";
constexpr const char* kDecodeNoCallback = "解析消息的回调函数为空";
constexpr const char* kDecodeBadLength = "接受数据异常, 数据长度超出限制: ";
constexpr const char* kDecodeFailed = "解析数据异常,";

// Used for the error line alone, which shows a bad frame word in the opposite byte order too.
std::uint32_t swapBytes(std::uint32_t v) { return __builtin_bswap32(v); }

// A message that is not an IClassCache is left to its shared pointer.
void giveBackMessage(const std::shared_ptr<IMsg>& msg) {
  if (auto pooled = std::dynamic_pointer_cast<IClassCache>(msg)) ClassCacheManager::Delete(pooled);
}

}  // namespace

std::uint32_t NetFrameCounterPeek() { return frameCounter().load(); }

void SendMsgEntry::FakeDtr() {
  GlobalNetBytesCache::Free(std::move(buff));
  buff.reset();
  size = 0;
  msgId = 0;
}

NetPackageHandler::NetPackageHandler(SendFunc send, ConnectFunc connect)
    : sendFunc(std::move(send)),
      connectFunc(std::move(connect)),
      m_sendOnceBuffer(MAX_SEND_SIZE),
      receiveBuff(std::make_unique<NetByteBuffer>(kReceiveCapacity, true)) {}

void NetPackageHandler::logErr(const std::string& text) { engine::ConsoleLog::error(text); }

void NetPackageHandler::AddToSendQueue(std::int32_t msgId, NetBytes bytes, std::int32_t size) {
  if (size < 0 || (size > 0 && (!bytes || bytes->data.size() < static_cast<size_t>(size)))) {
    logErr("Failed to queue message " + std::to_string(msgId) + ": its size " + std::to_string(size) +
           " does not fit its bytes.");
    GlobalNetBytesCache::Free(std::move(bytes));
    return;
  }
  auto entry = ClassCacheManager::New<SendMsgEntry>();
  entry->msgId = msgId;
  entry->buff = std::move(bytes);
  entry->size = size;
  // The entry is filled before the lock is taken, so the queue is held just for the push and the
  // send thread waits little.
  std::lock_guard lock(m_queueLock);
  msgQueue.push_back(std::move(entry));
}

void NetPackageHandler::AddToSendQueue(const std::shared_ptr<IMsg>& msg) {
  if (!msg) return;
  // A script message's answers are script calls: an error there drops the message and is logged.
  try {
    queueEncoded(msg);
  } catch (const std::exception& e) {
    logErr(e.what());
    giveBackMessage(msg);
  }
}

void NetPackageHandler::queueEncoded(const std::shared_ptr<IMsg>& msg) {
  std::int32_t id = 0;
  // Stops at the first positive id; zero and negative ids count as invalid.
  for (int ask = 0; ask < 5 && id <= 0; ++ask) id = msg->GetMsgId();
  if (id <= 0) {
    const IMsg::Identity who = msg->msgIdentity();
    if (!who.isScriptMessage)
      logErr(kInvalidIdNotScript + std::to_string(id));
    else if (who.hasScriptInstance)
      logErr(kInvalidIdScript + who.scriptTypeName + " >" + std::to_string(id));
    else
      logErr(kInvalidIdNoInstance + std::to_string(id));
    giveBackMessage(msg);
    return;
  }
  NetBytes data = msg->GetMsgData();
  const std::int32_t size = msg->GetMsgSize();
  if (!data || size < 0 || data->data.size() < static_cast<size_t>(size)) {
    // Nothing to send; no counter value is used for it.
    logErr("Failed to encode message " + std::to_string(id) + ": it gave no data of its size " + std::to_string(size) + ".");
    giveBackMessage(msg);
    return;
  }
  // The bytes are copied before the message goes back to its cache, because the message may be
  // reused while the entry still waits in the queue.
  NetBytes copy = GlobalNetBytesCache::Alloc(size);
  if (size > 0) std::memcpy(copy->data.data(), data->data.data(), static_cast<size_t>(size));
  giveBackMessage(msg);
  AddToSendQueue(id, std::move(copy), size);
}

std::shared_ptr<SendMsgEntry> NetPackageHandler::takeEntry() {
  std::lock_guard lock(m_queueLock);
  if (msgQueue.empty()) return nullptr;
  auto entry = std::move(msgQueue.front());
  msgQueue.pop_front();
  return entry;
}

int NetPackageHandler::queued() const {
  std::lock_guard lock(m_queueLock);
  return static_cast<int>(msgQueue.size());
}

// The size covers head and payload: 10 payload bytes give 30, and with counter 1 the check word is
// 30 ^ 1 ^ frameMask, that is 31 ^ frameMask. The four writes advance pos by 4 + 8 + 4 + 4 = 20,
// where the payload starts. The pool array may be longer than the frame, so callers must go by
// sendSize.
NetBytes NetPackageHandler::encodePackage(std::int32_t msgId, const std::uint8_t* data, int len, int& sendSize) {
  const std::int64_t times = TimeUtils::currentMilliseconds(false, true);
  const std::uint32_t counter = frameCounter().fetch_add(1);
  const int size = len + PackageHead::kSize;
  NetBytes frame = GlobalNetBytesCache::Alloc(size);
  std::span<std::uint8_t> out(frame->data);
  int pos = 0;
  XBuffer::WriteInt(size, out, pos);
  XBuffer::WriteLong(times, out, pos);
  XBuffer::WriteInt(static_cast<std::int32_t>(static_cast<std::uint32_t>(size) ^ counter ^ NetSettings::frameMask), out, pos);
  XBuffer::WriteInt(msgId, out, pos);
  if (len > 0) std::memcpy(frame->data.data() + pos, data, static_cast<size_t>(len));
  sendSize = size;
  return frame;
}

// Must run on the job thread, which owns the receive buffer. The send buffers belong to the send
// thread, so they are not touched here but marked for dropping. Entries still in msgQueue are kept
// and go out on the new connection.
void NetPackageHandler::resetForNewConnection() {
  receiveBuff->clear();
  m_dropUnsent.store(true);
}

void NetPackageHandler::LoopSendPackage() {
  if (!sendFunc) return;
  try {
    // The exchange takes the request and clears it in one step, so one reset drops the leftovers
    // once. The rest of a half-sent frame would put the new connection out of step.
    if (m_dropUnsent.exchange(false)) {
      m_sendOnceSize = 0;
      GlobalNetBytesCache::Free(std::move(m_remainBuffer));
      m_remainBuffer.reset();
      m_remainBufferIdx = m_remainBufferSize = 0;
    }
    // 1. The frame left over from the last pass goes first.
    if (m_remainBuffer && m_remainBufferSize > 0) {
      const int room = MAX_SEND_SIZE - m_sendOnceSize;
      const int n = std::min(room, m_remainBufferSize);
      // A 20000-byte frame goes out as 8192 bytes, then 8192 from index 8192, then the last 3616,
      // with queued frames packed in behind. While a remainder is unfinished the write buffer is
      // full, so the loop below does not run and cannot overwrite m_remainBuffer.
      std::memcpy(m_sendOnceBuffer.data() + m_sendOnceSize, m_remainBuffer->data.data() + m_remainBufferIdx,
                  static_cast<size_t>(n));
      m_sendOnceSize += n;
      if (n == m_remainBufferSize) {
        GlobalNetBytesCache::Free(std::move(m_remainBuffer));
        m_remainBuffer.reset();
        m_remainBufferIdx = m_remainBufferSize = 0;
      } else {
        m_remainBufferIdx += n;
        m_remainBufferSize -= n;
      }
    }
    // 2-5. Frames from the queue while there is room.
    while (m_sendOnceSize < MAX_SEND_SIZE) {
      std::shared_ptr<SendMsgEntry> entry = takeEntry();
      if (!entry) break;
      int frameSize = 0;
      NetBytes frame = encodePackage(entry->msgId, entry->buff ? entry->buff->data.data() : nullptr, entry->size, frameSize);
      // Must follow encodePackage, which reads the payload through a pointer into this entry's
      // array.
      ClassCacheManager::Delete(entry);  // gives its bytes back to the pool
      const int room = MAX_SEND_SIZE - m_sendOnceSize;
      if (frameSize <= room) {
        std::memcpy(m_sendOnceBuffer.data() + m_sendOnceSize, frame->data.data(), static_cast<size_t>(frameSize));
        m_sendOnceSize += frameSize;
        GlobalNetBytesCache::Free(std::move(frame));
      } else {
        // Fills the write to its end and keeps the whole frame; the index marks how much of it has
        // been copied.
        std::memcpy(m_sendOnceBuffer.data() + m_sendOnceSize, frame->data.data(), static_cast<size_t>(room));
        m_sendOnceSize = MAX_SEND_SIZE;
        m_remainBuffer = std::move(frame);
        m_remainBufferIdx = room;
        m_remainBufferSize = frameSize - room;
      }
    }
    // 6. One write a pass.
    if (m_sendOnceSize > 0) {
      const int size = m_sendOnceSize;
      // Cleared before the call, so that a write that throws does not leave the same bytes to be
      // sent again by the next pass.
      m_sendOnceSize = 0;
      sendFunc(m_sendOnceBuffer.data(), size);
    }
  } catch (const std::exception& e) {
    logErr(e.what());
  }
}

// Grows to the incoming count plus twice the present capacity: 4096 bytes arriving at a capacity
// of 30720 give 65536. The sum is made in 64 bits and then capped. At the cap nothing changes, so
// the caller has to check the room again.
void NetPackageHandler::resetByteBuffer(int count) {
  const long long wanted = static_cast<long long>(count) + 2LL * receiveBuff->maxSize();
  const int capacity = static_cast<int>(std::min<long long>(wanted, NetSettings::receiveBufferCap));
  if (capacity <= receiveBuff->maxSize()) return;
  auto next = std::make_unique<NetByteBuffer>(capacity, true);
  next->copyFrom(*receiveBuff);
  receiveBuff = std::move(next);
}

NetPackageHandler::DecodeResult NetPackageHandler::DecodePackage(NetBytes bytes, int count, const ReceiveCallback& callback) {
  if (!bytes || count <= 0 || bytes->data.size() < static_cast<size_t>(count)) {
    logErr(kDecodeBadInput);
    return DecodeResult::Refused;
  }
  if (!callback) {
    logErr(kDecodeNoCallback);
    return DecodeResult::Refused;
  }
  if (receiveBuff->canUse() < count) resetByteBuffer(count);
  if (receiveBuff->canUse() < count) {
    // Only a frame longer than the cap could fill it; such a frame was refused below already.
    logErr(kDecodeBadLength + std::to_string(receiveBuff->remaining() + count));
    GlobalNetBytesCache::Free(std::move(bytes));
    return DecodeResult::BadFrameLength;
  }
  receiveBuff->put(bytes->data.data(), 0, count);
  GlobalNetBytesCache::Free(std::move(bytes));

  // With the default cap this is 8388611, above the 8388607 that 23 bits can hold, so there the
  // lower bound alone can refuse a length; a smaller cap brings the upper bound into play.
  const int lengthCap = NetSettings::receiveBufferCap - 4;
  while (receiveBuff->remaining() >= 4) {
    const auto word = static_cast<std::uint32_t>(receiveBuff->readInt32());
    // The word 0x0100000E means length 14 and flags 1: a message id and 10 gzip bytes. Bit 23
    // belongs to neither field and is ignored.
    const int length = static_cast<int>(word & 0x7FFFFFu);
    if (length < 4 || length > lengthCap) {
      logErr(kDecodeBadLength + std::to_string(length) + " " + std::to_string(static_cast<std::int32_t>(swapBytes(word))));
      receiveBuff->resetHead(4);
      return DecodeResult::BadFrameLength;
    }
    if (receiveBuff->remaining() < length) {
      // The length word has been read but its frame is incomplete, so the head goes back over it
      // and the next call starts from the same word.
      receiveBuff->resetHead(4);
      break;
    }
    const std::int32_t msgId = receiveBuff->readInt32();
    // The length counts the message id, so 4 means no payload: the callback then gets a null array
    // and size 0.
    const int payload = length - 4;
    NetBytes body;
    int bodySize = 0;
    if (payload > 0) {
      NetBytes raw = GlobalNetBytesCache::Alloc(payload);
      receiveBuff->readBytes(raw->data.data(), 0, payload);
      if ((word >> 24) == 1u) {
        // A payload that fails to inflate gives null and size 0, and the callback still runs for
        // its message id.
        body = unzipData(raw->data.data(), payload, bodySize);
        GlobalNetBytesCache::Free(std::move(raw));
      } else {
        body = std::move(raw);
        bodySize = payload;
      }
    }
    // The frame is consumed before the callback runs: one that throws is logged and skipped.
    try {
      callback(msgId, std::move(body), bodySize);
    } catch (const std::exception& e) {
      logErr(std::string(kDecodeFailed) + e.what());
    }
  }
  return DecodeResult::Ok;
}

NetBytes NetPackageHandler::unzipData(const std::uint8_t* bytes, int size, int& realSize) {
  realSize = 0;
  z_stream stream{};
  // Adding 16 to the window bits makes zlib accept a gzip wrapper and nothing else.
  if (inflateInit2(&stream, 16 + MAX_WBITS) != Z_OK) {
    logErr("Failed to inflate a frame: the decoder did not start.");
    return nullptr;
  }
  stream.next_in = const_cast<Bytef*>(bytes);
  stream.avail_in = static_cast<uInt>(size);
  std::vector<std::uint8_t> out;
  std::uint8_t chunk[4096];  // per call: job threads of several connections inflate at once
  int rc = Z_OK;
  while (rc == Z_OK) {
    stream.next_out = chunk;
    stream.avail_out = sizeof(chunk);
    rc = inflate(&stream, Z_NO_FLUSH);
    const size_t produced = sizeof(chunk) - stream.avail_out;
    // Tested before the chunk is appended, so the output never grows past the cap however far a
    // small input would expand.
    if (out.size() + produced > static_cast<size_t>(NetSettings::inflateCap)) {
      rc = Z_MEM_ERROR;
      break;
    }
    out.insert(out.end(), chunk, chunk + produced);
    if (rc == Z_BUF_ERROR && stream.avail_in == 0) break;  // input ended before the stream did
  }
  inflateEnd(&stream);
  // Z_STREAM_END is the one good ending: zlib reports it after the gzip trailer has matched. Input
  // that stops early ends the loop with another code.
  if (rc != Z_STREAM_END) {
    logErr(rc == Z_MEM_ERROR ? "Failed to inflate a frame: it inflates past " + std::to_string(NetSettings::inflateCap) + " bytes."
                             : "Failed to inflate a frame: the gzip stream is damaged or ends early.");
    return nullptr;
  }
  realSize = static_cast<int>(out.size());
  // An empty but valid stream still asks the pool for an array, which keeps it apart from the null
  // of a failure.
  NetBytes result = GlobalNetBytesCache::Alloc(realSize);
  if (realSize > 0) std::memcpy(result->data.data(), out.data(), out.size());
  return result;
}

}  // namespace harbor
