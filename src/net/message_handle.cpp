/*
 * Encodes outgoing messages and carries socket events over to the main thread. A message writes
 * itself into a shared buffer that grows on overflow, and the copy made from it stays cached in
 * the message until FakeDtr drops it. Socket threads take a record from a small pool, fill it and
 * queue it. The main thread's drain peeks at a record, dispatches it, shifts it off and only then
 * recycles it. The pool and the analyzer map each have their own lock, because both sides touch
 * them.
 */
#include "net/message_handle.h"

#include <chrono>
#include <cstring>
#include <exception>

#include "core/xbuffer.h"
#include "net/net_settings.h"
#include "platform/engine/console_log.h"
#include "platform/engine/world.h"

namespace harbor {
namespace {

// The scripts' logs are searched for this line word for word.
constexpr const char* kBackAnalyzeMismatch = "后台解析消息失败，注册消息id和消息无法对应.real:";

// Shared encode buffers: messages are encoded on the main thread only, one at a time.
NetBytes& tmpBuffer() {
  // Returned by reference, so a larger array that encodeWith puts in its place is kept for later
  // messages.
  static NetBytes buffer = GlobalNetBytesCache::Alloc(8192);
  return buffer;
}
NetBytes& localBuffer() {
  static NetBytes buffer = GlobalNetBytesCache::Alloc(8192);
  return buffer;
}

// Real time since start-up, not scaled and not paused.
double realNow() {
  // Only differences between two readings are used, so the different zero points of the two clocks
  // do not matter.
  if (auto* world = engine::World::current()) return world->realtimeSinceStartup();
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

}  // namespace

// Runs Write until the message fits, doubling the array after an overflow: 8192 bytes become
// 16384, then 32768, as long as the next size does not pass encodeBufferCap. A null result means
// failure and leaves size at 0.
NetBytes BaseMessage::encodeWith(NetBytes& buffer, int& size) {
  size = 0;
  for (;;) {
    bool grow = false;
    try {
      size = Write(*buffer, 0);
      // The returned offset becomes the copy length below, so a negative one or one past the array
      // must stop here.
      if (size < 0 || static_cast<size_t>(size) > buffer->data.size()) {
        engine::ConsoleLog::error("Failed to encode message " + std::to_string(GetMsgId()) + ": Write gave offset " +
                                  std::to_string(size) + ".");
        size = 0;
        return nullptr;
      }
      break;
    } catch (const XBufferOutOfIndexException&) {
      grow = true;
    } catch (const std::exception& e) {
      engine::ConsoleLog::error(e.what());
      // Errors raised inside script code arrive as the interpreter's text.
      grow = std::strstr(e.what(), "XBufferOutOfIndexException") != nullptr;
      if (!grow) return nullptr;
    }
    const size_t next = buffer->data.size() * 2;
    if (next > static_cast<size_t>(NetSettings::encodeBufferCap)) {
      engine::ConsoleLog::error("Failed to encode message " + std::to_string(GetMsgId()) + ": it needs more than " +
                                std::to_string(NetSettings::encodeBufferCap) + " bytes.");
      return nullptr;
    }
    // Nothing half-written is carried over, since the next round writes from offset 0 again.
    GlobalNetBytesCache::Free(std::move(buffer));
    buffer = GlobalNetBytesCache::Alloc(static_cast<int>(next));
  }
  // The shared buffer is overwritten by the next message, so the caller gets its own copy.
  NetBytes copy = GlobalNetBytesCache::Alloc(size);
  if (size > 0) std::memcpy(copy->data.data(), buffer->data.data(), static_cast<size_t>(size));
  return copy;
}

NetBytes BaseMessage::GetMsgData() {
  if (!m_data) {
    int size = 0;
    // A failed encoding leaves m_data empty, so the next call tries again instead of remembering
    // the failure.
    m_data = encodeWith(tmpBuffer(), size);
    m_size = m_data ? size : 0;
  }
  return m_data;
}

std::int32_t BaseMessage::GetMsgSize() {
  if (!m_data) GetMsgData();
  return m_size;
}

NetBytes BaseMessage::GetLocalData() {
  int size = 0;
  return encodeWith(localBuffer(), size);
}

// GetMsgData encodes only while m_data is empty, so a reused object would send its earlier bytes
// without this.
void BaseMessage::FakeDtr() {
  GlobalNetBytesCache::Free(std::move(m_data));
  m_data.reset();
  m_size = 0;
}

std::map<std::int32_t, std::shared_ptr<MessageHandle>>& MessageHandle::instanceMap() {
  // Handles live for the process and are never destroyed: their threads end with
  // ThreadHandler::StopAll, not with the static destructors at exit.
  static auto* map = new std::map<std::int32_t, std::shared_ptr<MessageHandle>>();
  return *map;
}

std::shared_ptr<MessageHandle> MessageHandle::GetInstance(std::int32_t id) {
  // Indexing inserts an empty slot for a new id, which the null check then fills.
  auto& slot = instanceMap()[id];
  if (!slot) slot = std::make_shared<MessageHandle>(id);
  return slot;
}

MessageHandle::MessageHandle(std::int32_t id) : m_handleId(id) {
  // Connect and disconnect records count towards the backlog too, not just data.
  m_socket.setBacklogProbe([this] { return m_Queue.length(); });
}

MessageHandle::~MessageHandle() = default;

void MessageHandle::BeginConnect(const std::string& ip, std::int32_t port) {
  GlobalNetBytesCache::Init(512, 64, 64, 5);
  // The handle owns the socket that stores these callbacks, so a strong pointer would keep the
  // handle alive through itself. The handle must be held by a shared_ptr, as in GetInstance;
  // otherwise lock gives null and the events are dropped.
  std::weak_ptr<MessageHandle> weak = weak_from_this();
  auto self = [weak]() { return weak.lock(); };
  m_socket.ConnectServer(
      ip, port,
      [self](std::int32_t code) {
        if (auto h = self()) h->ConnectCallback(code);
      },
      [self](std::int32_t code) {
        if (auto h = self()) h->DisconnectCallback(code);
      },
      [self](std::int32_t msgId, NetBytes bytes, std::int32_t length) {
        if (auto h = self()) h->ReceiveCallback(msgId, std::move(bytes), length);
      });
}

void MessageHandle::Send(std::int32_t msgId, NetBytes bytes, std::int32_t size) {
  m_socket.SendToServer(msgId, std::move(bytes), size);
}

void MessageHandle::Send(const std::shared_ptr<IMsg>& msg) { m_socket.SendToServer(msg); }

void MessageHandle::CloseSocket() { m_socket.CloseSocket(false); }

bool MessageHandle::IsConnected() const { return m_socket.IsConnected(); }

void MessageHandle::registerBackAnalyzer(std::int32_t msgId, std::shared_ptr<IBackAna> analyzer) {
  std::lock_guard lock(m_mapLock);
  backAnalyzeMap.emplace(msgId, std::move(analyzer));
}

std::shared_ptr<RMessage> MessageHandle::takeRecord() {
  std::lock_guard lock(m_cacheLock);
  if (mMsgCache.empty()) return std::make_shared<RMessage>();
  auto record = std::move(mMsgCache.front());
  mMsgCache.pop_front();
  return record;
}

void MessageHandle::recycleMsg(std::shared_ptr<RMessage> record) {
  // Payload and message are let go before the lock is taken, to keep the locked part short. MsgId
  // and RetCode may stay stale, because each callback sets both.
  GlobalNetBytesCache::Free(std::move(record->ByteContent));
  record->ByteContent.reset();
  record->ByteLength = 0;
  record->msg.reset();
  std::lock_guard lock(m_cacheLock);
  // Records beyond the cap are simply released, so a burst does not leave a large pool behind.
  if (static_cast<int>(mMsgCache.size()) < NetSettings::poolQueueCap) mMsgCache.push_back(std::move(record));
}

void MessageHandle::ConnectCallback(std::int32_t code) {
  auto record = takeRecord();
  record->MsgId = ConnectSucceedEvt;
  record->RetCode = code;
  m_Queue.push(std::move(record));
}

void MessageHandle::DisconnectCallback(std::int32_t code) {
  auto record = takeRecord();
  record->MsgId = DisconnectEvt;
  record->RetCode = code;
  m_Queue.push(std::move(record));
}

void MessageHandle::ReceiveCallback(std::int32_t msgId, NetBytes bytes, std::int32_t length) {
  auto record = takeRecord();
  record->RetCode = 0;
  record->MsgId = msgId;
  record->ByteContent = std::move(bytes);
  record->ByteLength = length;
  std::shared_ptr<IBackAna> analyzer;
  {
    // The lock covers the lookup only; the shared pointer keeps the analyzer alive while New and
    // Read run without it.
    std::lock_guard lock(m_mapLock);
    auto it = backAnalyzeMap.find(msgId);
    if (it != backAnalyzeMap.end()) analyzer = it->second;
  }
  if (analyzer) {
    if (auto msg = analyzer->New()) {
      const std::int32_t realId = msg->GetMsgId();
      if (realId == msgId) {
        if (record->ByteContent) msg->Read(*record->ByteContent, 0);
        record->msg = std::move(msg);
      } else {
        // The record is still queued with its raw bytes, only without msg.
        engine::ConsoleLog::error(kBackAnalyzeMismatch + std::to_string(realId) + ", register:" + std::to_string(msgId));
      }
    }
  }
  m_Queue.push(std::move(record));
}

// The time is checked between records, never inside a handler. With a start at 10.00 s, a first
// handler that takes 50 ms runs to its end, and the loop then stops because 10.03 has passed; the
// rest waits for the next Update.
template <class F>
void MessageHandle::drain(F&& dispatchOne) {
  const double start = realNow();
  while (realNow() < start + DISPATCH_MAX_TIME) {
    std::shared_ptr<RMessage> record = m_Queue.peek();
    if (!record) break;
    try {
      dispatchOne(*record);
    } catch (const std::exception& e) {
      // A failing handler must not keep its record at the head for ever.
      engine::ConsoleLog::error("Failed to dispatch message " + std::to_string(record->MsgId) + ": " + e.what());
    }
    // This removes whatever is at the head, so a handler must not drain the same queue itself.
    m_Queue.shift();
    recycleMsg(std::move(record));
  }
}

void MessageHandle::Update(GameEventDispatcher* dispatcher) {
  // Without a receiver the records stay queued for a later Update.
  if (!dispatcher) return;
  // The any holds a std::int32_t, and listeners must cast to exactly that type. The payload is not
  // passed along; GetCurMsg gives it during the dispatch.
  drain([dispatcher](RMessage& r) { dispatcher->dispatchEvent(r.MsgId, std::any(r.RetCode)); });
}

void MessageHandle::Update(const DispatchCallback& callback) {
  if (!callback) return;
  drain([&callback](RMessage& r) { callback(r.MsgId, r.RetCode); });
}

}  // namespace harbor
