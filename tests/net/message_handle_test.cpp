// The network client end to end against the fake game server on loopback.

#include "net/message_handle.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cerrno>
#include <thread>

#include "core/xbuffer.h"
#include "net/net_settings.h"
#include "platform/engine/console_log.h"
#include "support/fake_game_server.h"
#include "support/virtual_world.h"

namespace harbor {
namespace {

using Bytes = std::vector<std::uint8_t>;
using testing::FakeGameServer;
using namespace std::chrono_literals;

// One delivered callback, with the payload copied out so that it can be compared after Update has
// moved on.
struct Event {
  std::int32_t id;
  std::int32_t code;
  Bytes payload;
  bool operator==(const Event&) const = default;
};

// A handle and what its Update calls delivered, pumped on this (the main) thread.
class Client {
 public:
  Client() : handle(std::make_shared<MessageHandle>(1)) {}

  // Starts the connect without waiting; the outcome arrives later through Update as an event with
  // id 101.
  void connect(int port, const std::string& host = "127.0.0.1") { handle->BeginConnect(host, port); }

  // Pumps Update until pred holds (bounded by real time).
  bool pumpUntil(const std::function<bool()>& pred, std::chrono::milliseconds limit = 10s) {
    const auto end = std::chrono::steady_clock::now() + limit;
    // The predicate is tested before the deadline and before any Update, so a condition that
    // already holds returns at once. A predicate that is always false turns the call into a pump
    // of fixed length, which the tests use to show that nothing more arrives.
    while (!pred()) {
      if (std::chrono::steady_clock::now() > end) return false;
      update();
      std::this_thread::sleep_for(1ms);
    }
    return true;
  }
  void update() {
    handle->Update([this](std::int32_t id, std::int32_t code) {
      // The message is read inside the callback, while it is the current one. Its array can be
      // longer than the content, so ByteLength decides how much is copied; a message without bytes
      // becomes an empty payload.
      auto cur = handle->GetCurMsg();
      Bytes payload;
      if (cur && cur->ByteContent)
        payload.assign(cur->ByteContent->data.begin(), cur->ByteContent->data.begin() + cur->ByteLength);
      events.push_back({id, code, std::move(payload)});
    });
  }
  bool waitForEvents(size_t count, std::chrono::milliseconds limit = 10s) {
    // Waits for at least count events. One Update can deliver several, so tests that need an exact
    // number compare the whole list afterwards.
    return pumpUntil([&] { return events.size() >= count; }, limit);
  }
  std::vector<std::pair<std::int32_t, std::int32_t>> codes() const {
    std::vector<std::pair<std::int32_t, std::int32_t>> out;
    for (auto& e : events) out.emplace_back(e.id, e.code);
    return out;
  }
  // Connects, checks the success event and drops it, so later indices count from the first real
  // message. The list must be empty on entry, because the check reads events[0].
  void connectAndWait(int port) {
    connect(port);
    ASSERT_TRUE(waitForEvents(1));
    ASSERT_EQ(events[0].id, 101);
    ASSERT_EQ(events[0].code, int(NetCode::Success));
    events.clear();
  }
  void send(std::int32_t id, const Bytes& payload) {
    // The allocated array may be larger than the request, so the true size is passed to Send
    // beside it.
    NetBytes bytes = GlobalNetBytesCache::Alloc(static_cast<int>(payload.size()));
    std::copy(payload.begin(), payload.end(), bytes->data.begin());
    handle->Send(id, std::move(bytes), static_cast<int>(payload.size()));
  }

  std::shared_ptr<MessageHandle> handle;
  std::vector<Event> events;
};

// Losing an established connection is reported as two events with id 102: first the reason the
// read ended, then Closed.
constexpr std::pair<std::int32_t, std::int32_t> kReadFailed{102, int(NetCode::EndReadErr)};
constexpr std::pair<std::int32_t, std::int32_t> kClosed{102, int(NetCode::Closed)};

// Builds repeatable content: each byte is 7 more than the one before, modulo 256, so seed 3 gives
// 3, 10, 17. Lost or shifted bytes then show up in a comparison.
Bytes pattern(size_t n, std::uint8_t seed) {
  Bytes b(n);
  for (size_t i = 0; i < n; ++i) b[i] = static_cast<std::uint8_t>(seed + i * 7);
  return b;
}

TEST(MessageHandle, RoundTripsPayloadsAtTheSizeEdgesBothWays) {
  FakeGameServer server({.echo = true});
  Client client;
  client.connectAndWait(server.port());

  // Client payloads: the send limit, its split, the pool classes; echoed back as server frames.
  const std::vector<size_t> sizes = {0, 1, 64, 65, 512, 513, 8172, 8173, 8184, 8185, 20000};
  // The index is both the id offset and the seed, so a swapped or mixed-up echo fails on its id or
  // its content. A client frame adds 20 header bytes, which makes 8172 the largest payload that
  // fits one 8192-byte write; an echoed frame adds 8, so 8184 comes back as 8192 bytes.
  for (size_t i = 0; i < sizes.size(); ++i) client.send(static_cast<int>(1000 + i), pattern(sizes[i], std::uint8_t(i)));
  ASSERT_TRUE(client.waitForEvents(sizes.size()));
  for (size_t i = 0; i < sizes.size(); ++i) {
    SCOPED_TRACE(sizes[i]);
    EXPECT_EQ(client.events[i].id, static_cast<int>(1000 + i));
    EXPECT_EQ(client.events[i].code, 0);
    EXPECT_EQ(client.events[i].payload, pattern(sizes[i], std::uint8_t(i)));
  }
  // The streamed text is evaluated on failure only, so an empty list is not indexed here.
  EXPECT_TRUE(server.violations().empty()) << server.violations()[0];
  const auto frames = server.frames();
  ASSERT_EQ(frames.size(), sizes.size());
  // The counter runs on across connections in the process, so only the step between neighbouring
  // frames is checked, not the first value.
  for (size_t i = 1; i < frames.size(); ++i) EXPECT_EQ(frames[i].counter, frames[i - 1].counter + 1);

  // Server lengths around the receive buffer's first capacity, plain and gzip.
  client.events.clear();
  // 30712 payload bytes plus the 4-byte length and 4-byte id make 30720; the next frame is one
  // byte longer.
  server.sendFrame(1, pattern(30712, 1));
  server.sendFrame(2, pattern(30713, 2));
  server.sendGzipFrame(3, pattern(50000, 3));
  ASSERT_TRUE(client.waitForEvents(3));
  EXPECT_EQ(client.events[0].payload, pattern(30712, 1));
  EXPECT_EQ(client.events[1].payload, pattern(30713, 2));
  EXPECT_EQ(client.events[2].payload, pattern(50000, 3));
}

// Each case breaks an established connection in its own way, then checks the exact event sequence,
// the final socket state and that the same handle can connect and receive again.
TEST(MessageHandle, HostileServersEndInTheStatedStateAndTheNextConnectWorks) {
  const int writeTimeout = NetSettings::writeTimeoutMs;
  // The time limit is shortened so that the case where the server stops reading ends quickly. It
  // is a static setting, so the old value is put back at the end.
  NetSettings::writeTimeoutMs = 300;
  struct Case {
    const char* name;
    std::function<void(FakeGameServer&, Client&)> act;
    std::vector<std::pair<std::int32_t, std::int32_t>> codes;
  } cases[] = {
      {"orderly close", [](FakeGameServer& s, Client&) { s.closeConnection(); }, {kReadFailed, kClosed}},
      {"reset", [](FakeGameServer& s, Client&) { s.resetConnection(); }, {{102, ECONNRESET}, kClosed}},
      {"length below 4", [](FakeGameServer& s, Client&) { s.sendRaw({0, 0, 0, 2, 0, 0, 0, 1}); }, {kReadFailed, kClosed}},
      {"garbage", [](FakeGameServer& s, Client&) { s.sendRaw({0xFF, 0x00, 0x00, 0x01, 0x12, 0x34}); }, {kReadFailed, kClosed}},
      {"mid-frame close", [](FakeGameServer& s, Client&) {
         // The whole frame is 1008 bytes, so the connection closes while the decoder still holds
         // 500 bytes of an incomplete one.
         Bytes f = FakeGameServer::serverFrame(5, Bytes(1000, 1));
         s.sendRaw(Bytes(f.begin(), f.begin() + 500));
         s.closeConnection();
       }, {kReadFailed, kClosed}},
      {"server stops reading", [](FakeGameServer& s, Client& c) {
         s.setReading(false);
         // About 16 MB are queued. Once the socket buffers are full the write cannot finish in
         // time, and the failure comes first, under id 101, before the usual pair for the lost
         // connection.
         for (int i = 0; i < 2000; ++i) c.send(9, Bytes(8000, 1));  // far more than the socket buffers hold
       }, {{101, int(NetCode::SendErr)}, kReadFailed, kClosed}},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.name);
    engine::LogCapture log;
    FakeGameServer server;
    Client client;
    client.connectAndWait(server.port());
    // A TCP connect can succeed on the client before the server has accepted it, so the server
    // side must be ready before the case acts on it.
    ASSERT_TRUE(server.waitForConnections(1));
    c.act(server, client);
    ASSERT_TRUE(client.waitForEvents(c.codes.size()));
    client.pumpUntil([] { return false; }, 50ms);  // nothing more follows
    // Compares the full list, since the wait above would also be satisfied by extra events.
    EXPECT_EQ(client.codes(), c.codes);
    EXPECT_EQ(client.handle->socket().netStatus(), SocketStatus::Unconnect);
    EXPECT_FALSE(client.handle->IsConnected());

    // The same handle connects again, clean.
    server.setReading(true);
    // connectAndWait looks at the first event, so those of the broken connection have to go first.
    client.events.clear();
    client.connectAndWait(server.port());
    // The server counts connections over its lifetime, so the reconnect is number 2; waiting for
    // it makes sure the frame goes to the new connection.
    ASSERT_TRUE(server.waitForConnections(2));
    server.sendFrame(77, {4, 5});
    ASSERT_TRUE(client.waitForEvents(1));
    EXPECT_EQ(client.events[0], (Event{77, 0, {4, 5}}));
  }
  NetSettings::writeTimeoutMs = writeTimeout;
}

TEST(MessageHandle, AFrameThatNeverCompletesKeepsTheConnectionWaiting) {
  engine::LogCapture log;
  FakeGameServer server;
  Client client;
  client.connectAndWait(server.port());
  ASSERT_TRUE(server.waitForConnections(1));
  // The largest length the header allows, never completed: the client waits for the rest.
  server.sendRaw({0x00, 0x7F, 0xFF, 0xFF, 0, 0, 0, 1, 1, 2, 3});
  // The length 0x007FFFFF is acceptable, so the three payload bytes are held as the start of a
  // frame: no event and no disconnect.
  client.pumpUntil([] { return false; }, 50ms);
  EXPECT_TRUE(client.events.empty());
  EXPECT_TRUE(client.handle->IsConnected());
}

TEST(MessageHandle, GzipBombIsDeliveredAsIdWithoutBytes) {
  engine::LogCapture log;
  const int cap = NetSettings::inflateCap;
  // The cap is 1 MiB and the frame inflates to 8 MiB of zeros. The payload is dropped but the id
  // is still delivered with code 0, and the following frame shows that the stream stays in step.
  NetSettings::inflateCap = 1 << 20;
  FakeGameServer server;
  Client client;
  client.connectAndWait(server.port());
  ASSERT_TRUE(server.waitForConnections(1));
  server.sendGzipFrame(31, Bytes(8 << 20, 0));
  server.sendFrame(32, {1});
  ASSERT_TRUE(client.waitForEvents(2));
  EXPECT_EQ(client.events[0], (Event{31, 0, {}}));
  EXPECT_EQ(client.events[1], (Event{32, 0, {1}}));
  EXPECT_TRUE(client.handle->IsConnected());
  NetSettings::inflateCap = cap;
}

TEST(MessageHandle, ConnectResultsAndRequests) {
  engine::LogCapture log;
  {
    SCOPED_TRACE("refused: the socket error code");
    Client client;
    client.connect(testing::RefusingPort());
    ASSERT_TRUE(client.waitForEvents(1));
    // A refused connect passes the operating system's error number through unchanged as the event
    // code.
    EXPECT_EQ(client.codes(), (std::vector<std::pair<int, int>>{{101, ECONNREFUSED}}));
  }
  {
    SCOPED_TRACE("time-out");
    const int timeout = NetSettings::connectTimeoutMs;
    NetSettings::connectTimeoutMs = 300;
    FakeGameServer server({.accept = false});
    // Fill the backlog of 0 so later connects hang.
    Client filler;
    filler.connect(server.port());
    // Gives the filler's connect time to take the place in the backlog before the client under
    // test tries.
    filler.pumpUntil([] { return false; }, 100ms);
    Client client;
    client.connect(server.port());
    ASSERT_TRUE(client.waitForEvents(1));
    NetSettings::connectTimeoutMs = timeout;
    // Pumps on after the time-out, so that a second result for the same attempt would be seen by
    // the comparison below.
    client.pumpUntil([] { return false; }, 50ms);
    EXPECT_EQ(client.codes(), (std::vector<std::pair<int, int>>{{101, int(NetCode::TimeOut)}}));
    EXPECT_EQ(client.handle->socket().netStatus(), SocketStatus::Unconnect);
  }
  {
    SCOPED_TRACE("connect while connected; close on request reports nothing");
    FakeGameServer server;
    Client client;
    client.connectAndWait(server.port());
    client.connect(server.port());
    ASSERT_TRUE(client.waitForEvents(1));
    // The second request is answered with its own event.
    EXPECT_EQ(client.codes(), (std::vector<std::pair<int, int>>{{101, int(NetCode::IsConnected)}}));
    client.events.clear();
    client.handle->CloseSocket();
    // Closing takes effect some time after the call, so the state is polled instead of checked at
    // once.
    ASSERT_TRUE(client.pumpUntil([&] { return !client.handle->IsConnected(); }));
    client.pumpUntil([] { return false; }, 50ms);
    EXPECT_TRUE(client.events.empty());
    client.handle->CloseSocket();  // closed already: nothing
    client.send(5, {1, 2});        // dropped with its line
    // The refusal shows up only as a log line, so the log is what gets polled.
    ASSERT_TRUE(client.pumpUntil([&] { return log.contains("发送消息时网络未连接: Unconnect"); }));
  }
  {
    SCOPED_TRACE("the IPv6 suffix with an IPv4 literal connects through the mapped form");
    FakeGameServer server;
    Client client;
    client.connect(server.port(), "127.0.0.1&&ipv6");
    ASSERT_TRUE(client.waitForEvents(1));
    EXPECT_EQ(client.codes(), (std::vector<std::pair<int, int>>{{101, int(NetCode::Success)}}));
    EXPECT_TRUE(log.contains("请求连接服务器 127.0.0.1&&ipv6:"));
  }
}

// Queues 10000 frames before the first dispatch, then lets a virtual clock use up the time budget
// of Update, which makes the number of dispatches per call independent of the machine's speed.
TEST(MessageHandle, AFloodIsDispatchedInOrderOverSeveralTimeBoxedUpdates) {
  testing::VirtualWorld world;
  FakeGameServer server;
  Client client;
  client.connectAndWait(server.port());
  ASSERT_TRUE(server.waitForConnections(1));
  Bytes flood;
  for (int i = 0; i < 10000; ++i) {
    Bytes f = FakeGameServer::serverFrame(i, {std::uint8_t(i)});
    flood.insert(flood.end(), f.begin(), f.end());
  }
  server.sendRaw(flood);
  const auto end = std::chrono::steady_clock::now() + 20s;
  while (client.handle->queuedRecords() < 10000 && std::chrono::steady_clock::now() < end) std::this_thread::sleep_for(1ms);
  // All records arrive without a single Update since the flood, so receiving does not depend on
  // the main thread pumping.
  ASSERT_EQ(client.handle->queuedRecords(), 10000);

  // Each dispatch takes a millisecond of real time: one call dispatches about 30.
  std::vector<std::int32_t> ids;
  int calls = 0;
  // The limit on calls ends the loop if Update stops making progress.
  while (ids.size() < 10000 && calls < 2000) {
    ++calls;
    const size_t before = ids.size();
    client.handle->Update([&](std::int32_t id, std::int32_t) {
      ids.push_back(id);
      world.advanceRealTime(0.001);
    });
    EXPECT_GE(ids.size() - before, 1u);
    // One more than 30 is allowed, for the dispatch that uses up the budget.
    EXPECT_LE(ids.size() - before, 31u);
  }
  ASSERT_EQ(ids.size(), 10000u);
  for (int i = 0; i < 10000; ++i) ASSERT_EQ(ids[static_cast<size_t>(i)], i);
  // With at most 31 dispatches a call, 10000 messages need at least 323 calls.
  EXPECT_GT(calls, 300);
}

class ReadMessage : public BaseMessage {
 public:
  std::int32_t value = 0;
  std::int32_t id = 2001;
  std::int32_t GetMsgId() override { return id; }
  int Read(script::ByteArray& bytes, int offset) override {
    // The int is read high byte first, so the payload 0, 0, 1, 0 gives 256.
    value = XBuffer::ReadInt(bytes.span(), offset);
    return offset;
  }
};
// Reads its payload like its base but reports id 2002, which matches neither id it is registered
// under.
class WrongIdMessage : public ReadMessage {
 public:
  WrongIdMessage() { id = 2002; }
};

TEST(MessageHandle, RegisteredIdsAreReadOnTheWorkerThread) {
  engine::LogCapture log;
  FakeGameServer server;
  Client client;
  client.handle->RegisterBackAnalyzeMsg<ReadMessage>(2001);
  client.handle->RegisterBackAnalyzeMsg<WrongIdMessage>(2001);  // ignored: registered already
  client.handle->RegisterBackAnalyzeMsg<WrongIdMessage>(3001);
  client.connectAndWait(server.port());
  ASSERT_TRUE(server.waitForConnections(1));
  server.sendFrame(2001, {0, 0, 1, 0});
  server.sendFrame(3001, {0, 0, 0, 9});
  std::vector<std::shared_ptr<BaseMessage>> read;
  const auto end = std::chrono::steady_clock::now() + 10s;
  while (read.size() < 2 && std::chrono::steady_clock::now() < end) {
    // Update is called directly here because the test needs the parsed message object, which the
    // client's event list does not keep.
    client.handle->Update([&](std::int32_t, std::int32_t) { read.push_back(client.handle->GetCurMsg()->msg); });
    std::this_thread::sleep_for(1ms);
  }
  ASSERT_EQ(read.size(), 2u);
  ASSERT_TRUE(read[0]);
  // Had the second registration for 2001 replaced the first, the id check would have failed and
  // left this pointer empty.
  EXPECT_EQ(std::static_pointer_cast<ReadMessage>(read[0])->value, 256);
  EXPECT_FALSE(read[1]) << "another id: delivered as plain bytes";
  EXPECT_TRUE(log.contains("后台解析消息失败，注册消息id和消息无法对应.real:2002, register:3001"));
}

// Writes 5000 ints, 20000 bytes in all, and counts the attempts. Write is started again from the
// beginning on a larger buffer when the message does not fit, so an implementation must give the
// same bytes each time it runs.
class BigMessage : public BaseMessage {
 public:
  int writes = 0;
  std::int32_t GetMsgId() override { return 5; }
  int Write(script::ByteArray& bytes, int offset) override {
    ++writes;
    for (int i = 0; i < 5000; ++i) XBuffer::WriteInt(i, bytes.span(), offset);
    return offset;
  }
};

TEST(BaseMessage, EncodingDoublesTheSharedBufferUntilTheMessageFits) {
  auto msg = ClassCacheManager::New<BigMessage>();
  ASSERT_EQ(msg->GetMsgSize(), 20000);
  EXPECT_EQ(msg->writes, 3) << "8192 -> 16384 -> 32768";
  EXPECT_EQ(msg->GetMsgData()->data.size() >= 20000u, true);
  // The last int starts at 20000 - 4 and holds the last loop value, 4999, which shows that the
  // final attempt wrote the whole message.
  int pos = 19996;
  EXPECT_EQ(XBuffer::ReadInt(msg->GetMsgData()->span(), pos), 4999);
  msg->GetMsgData();
  EXPECT_EQ(msg->writes, 3) << "encoded once per message object";
}

TEST(MessageHandle, GetInstanceGivesOneHandleAnId) {
  EXPECT_EQ(MessageHandle::GetInstance(41), MessageHandle::GetInstance(41));
  // Handles are told apart by id alone. The Client helper makes its own handle instead, so the
  // tests using it share none through this lookup.
  EXPECT_NE(MessageHandle::GetInstance(41), MessageHandle::GetInstance(42));
}

}  // namespace
}  // namespace harbor
