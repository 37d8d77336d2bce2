#pragma once
// The scripts' network entry: MessageHandle (one per connection id) turns the socket's
// reports, which arrive on worker threads, into RMessage records in a locked queue; the main
// thread drains it with Update, at most DISPATCH_MAX_TIME of real time a call (at least one
// record). Connect and disconnect results arrive as ids 101 and 102 with their NetCode.
// BaseMessage is the pooled base of the game's messages with its cached encoded form.
//
// Threads: GetInstance, BeginConnect, Send, CloseSocket, RegisterBackAnalyzeMsg, Update and
// GetCurMsg on the main thread; the callbacks on the connection's job and send threads.

#include <any>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>

#include "core/blocking_queue.h"
#include "core/class_cache_manager.h"
#include "core/game_event_dispatcher.h"
#include "core/i_class_cache.h"
#include "net/async_tcp_socket.h"
#include "net/imsg.h"

namespace harbor {

class BaseMessage : public IClassCache, public IMsg {
 public:
  // Reads the message's fields from bytes at offset; returns the offset after them.
  virtual int Read(script::ByteArray& bytes, int offset) { (void)bytes; return offset; }
  // Writes the fields at offset; returns the offset after them. XBufferOutOfIndexException
  // when the array is too short (the encoder then doubles it and tries again).
  virtual int Write(script::ByteArray& bytes, int offset) { (void)bytes; return offset; }
  virtual int WriteWithType(script::ByteArray& bytes, int offset) { (void)bytes; return offset; }
  virtual void Reset() {}
  std::int32_t GetMsgId() override { return 0; }

  // The encoded bytes, made once per message object (until it passes through the pool).
  NetBytes GetMsgData() override;
  std::int32_t GetMsgSize() override;
  // A fresh encoding through the second shared buffer; not cached.
  NetBytes GetLocalData();

  void FakeDtr() override;

 protected:
  NetBytes m_data;
  std::int32_t m_size = 0;

 private:
  // Encodes through buffer (growing it on overflow); the copy of the bytes or none.
  NetBytes encodeWith(NetBytes& buffer, int& size);
};

// One received event.
struct RMessage {
  std::int32_t MsgId = 0;
  std::int32_t RetCode = 0;  // 0 for data; the NetCode for 101 and 102
  NetBytes ByteContent;      // the payload (a pool array, often longer than the payload)
  std::int32_t ByteLength = 0;  // the payload's valid length
  std::shared_ptr<BaseMessage> msg;  // already read on the worker thread, when registered
};

class CrossThreadQueue {
 public:
  void push(std::shared_ptr<RMessage> record) { mQueue.add(std::move(record)); }
  std::shared_ptr<RMessage> peek() { return mQueue.peek(); }
  void shift() { mQueue.pop(); }
  std::shared_ptr<RMessage> pop() { return mQueue.get(); }
  int length() { return static_cast<int>(mQueue.size()); }
  void destroy() { mQueue.clear(); }

 private:
  BlockingQueue<std::shared_ptr<RMessage>> mQueue;
};

class IBackAna {
 public:
  virtual ~IBackAna() = default;
  virtual std::shared_ptr<BaseMessage> New() { return nullptr; }
};

template <class T>
  requires std::derived_from<T, BaseMessage> && std::default_initializable<T>
class BackAna : public IBackAna {
 public:
  std::shared_ptr<BaseMessage> New() override { return ClassCacheManager::New<T>(); }
};

class MessageHandle : public std::enable_shared_from_this<MessageHandle> {
 public:
  static constexpr std::int32_t ConnectSucceedEvt = 101;
  static constexpr std::int32_t DisconnectEvt = 102;
  static constexpr float DISPATCH_MAX_TIME = 0.03f;
  using DispatchCallback = std::function<void(std::int32_t id, std::int32_t code)>;

  // The handle of id, made on first use. Handles live for the process: ThreadHandler::StopAll
  // ends their threads at shutdown.
  static std::shared_ptr<MessageHandle> GetInstance(std::int32_t id);

  explicit MessageHandle(std::int32_t id);
  ~MessageHandle();

  void BeginConnect(const std::string& ip, std::int32_t port);
  // size bytes of the pool array; it belongs to the send path from now on.
  void Send(std::int32_t msgId, NetBytes bytes, std::int32_t size);
  void Send(const std::shared_ptr<IMsg>& msg);
  // No disconnect message follows.
  void CloseSocket();
  bool IsConnected() const;

  template <class T>
  void RegisterBackAnalyzeMsg(std::int32_t msgId) {
    registerBackAnalyzer(msgId, std::make_shared<BackAna<T>>());
  }
  // A second registration of an id is ignored.
  void registerBackAnalyzer(std::int32_t msgId, std::shared_ptr<IBackAna> analyzer);

  void Update(GameEventDispatcher* dispatcher);
  void Update(const DispatchCallback& callback);
  // The head record (during a dispatch: the one being dispatched), or none.
  std::shared_ptr<RMessage> GetCurMsg() { return m_Queue.peek(); }

  std::int32_t handleId() const { return m_handleId; }
  AsyncTCPSocket& socket() { return m_socket; }
  int queuedRecords() { return m_Queue.length(); }

 private:
  std::shared_ptr<RMessage> takeRecord();
  void recycleMsg(std::shared_ptr<RMessage> record);
  void ConnectCallback(std::int32_t code);
  void DisconnectCallback(std::int32_t code);
  void ReceiveCallback(std::int32_t msgId, NetBytes bytes, std::int32_t length);
  template <class F>
  void drain(F&& dispatchOne);

  static std::map<std::int32_t, std::shared_ptr<MessageHandle>>& instanceMap();

  std::int32_t m_handleId;
  CrossThreadQueue m_Queue;
  std::mutex m_cacheLock;
  std::deque<std::shared_ptr<RMessage>> mMsgCache;
  std::mutex m_mapLock;
  std::map<std::int32_t, std::shared_ptr<IBackAna>> backAnalyzeMap;
  // Last, so it is destroyed first: its threads stop before the queues they fill go.
  AsyncTCPSocket m_socket;
};

}  // namespace harbor
