/*
 * Tests how frames are built, sent and decoded, without a socket. On the sending side queued
 * payloads or messages become frames with a 20-byte header, and each LoopSendPackage pass hands at
 * most 8192 bytes to a write callback that records them. On the receiving side DecodePackage
 * collects bytes across calls and invokes a callback for each complete frame. The frame counter is
 * shared by the whole process, so tests read its value first and derive the expected check word
 * from it.
 */
#include "net/net_package_handler.h"

#include <gtest/gtest.h>

#include <cstring>

#include "core/class_cache_manager.h"
#include "core/xbuffer.h"
#include "net/net_settings.h"
#include "platform/engine/console_log.h"
#include "support/fake_game_server.h"

namespace harbor {
namespace {

using Bytes = std::vector<std::uint8_t>;
using testing::FakeGameServer;

// The pool may return an array longer than the content, so callers pass the content size
// separately.
NetBytes poolBytes(const Bytes& content) {
  NetBytes b = GlobalNetBytesCache::Alloc(static_cast<int>(content.size()));
  std::copy(content.begin(), content.end(), b->data.begin());
  return b;
}

std::uint32_t be32(const std::uint8_t* p) {
  // Each byte is widened before shifting, so a high first byte does not end up in the sign bit of
  // an int.
  return std::uint32_t(p[0]) << 24 | std::uint32_t(p[1]) << 16 | std::uint32_t(p[2]) << 8 | p[3];
}

// Records every write of the send pass.
struct Wire {
  // One entry per call of the write callback, so the number of entries shows how frames were
  // merged or split.
  std::vector<Bytes> writes;
  NetPackageHandler handler{[this](const std::uint8_t* b, int n) { writes.emplace_back(b, b + n); }, [] { return true; }};
};

// Frames received through DecodePackage.
struct Received {
  std::int32_t msgId;
  Bytes payload;
  bool none;
};

// Collects decoded frames. The callback captures this object, so a Decoder must stay where it was
// created. One instance keeps a partial frame between feeds, and separate cases use separate
// instances.
struct Decoder {
  std::vector<Received> frames;
  NetPackageHandler handler{nullptr, nullptr};
  NetPackageHandler::ReceiveCallback callback = [this](std::int32_t id, NetBytes bytes, std::int32_t size) {
    // Notes separately whether the array was null, because an empty payload alone would not show
    // the difference.
    frames.push_back({id, bytes ? Bytes(bytes->data.begin(), bytes->data.begin() + size) : Bytes{}, bytes == nullptr});
  };
  NetPackageHandler::DecodeResult feed(const Bytes& bytes) {
    return handler.DecodePackage(poolBytes(bytes), static_cast<int>(bytes.size()), callback);
  }
};

TEST(NetPackageHandler, ClientFrameHeaderCarriesLengthTimeCheckWordAndId) {
  // Reading the counter does not advance it, so this is the value the next frame will use.
  const std::uint32_t counter = NetFrameCounterPeek();
  const Bytes payload(12, 0x5A);
  int size = 0;
  NetBytes frame = NetPackageHandler::encodePackage(4242, payload.data(), 12, size);
  ASSERT_EQ(size, 32);
  const std::uint8_t* f = frame->data.data();
  EXPECT_EQ(Bytes(f, f + 4), (Bytes{0x00, 0x00, 0x00, 0x20}));
  // The check word combines the total length, the counter and the mask by XOR; the length includes
  // the 20 header bytes, so 12 payload bytes count as 32.
  EXPECT_EQ(be32(f + 12), 32u ^ counter ^ NetSettings::frameMask);
  EXPECT_EQ(be32(f + 16), 4242u);
  EXPECT_EQ(Bytes(f + 20, f + 32), payload);
  // The time changes from run to run, so it is only checked against a lower bound, after joining
  // its two big-endian halves.
  EXPECT_GT(static_cast<std::int64_t>(std::uint64_t(be32(f + 4)) << 32 | be32(f + 8)), 1'600'000'000'000LL);
  EXPECT_EQ(NetFrameCounterPeek(), counter + 1) << "the value before the increase is used";
}

// Expected sizes follow from payload plus 20, cut at 8192. Ten frames of 120 share one write of
// 1200; 8173 becomes 8193 and leaves 1 byte for a second pass; 20000 becomes 20020, which is 8192
// + 8192 + 3636.
TEST(NetPackageHandler, SendPassCoalescesSmallFramesAndSplitsLargeOnesAcrossPasses) {
  struct Case {
    const char* name;
    std::vector<int> payloads;
    std::vector<size_t> writes;  // one write a pass
  } cases[] = {
      {"ten small frames, one write", std::vector<int>(10, 100), {1200}},
      {"one frame against the limit", {8172}, {8192}},
      {"one byte over the limit", {8173}, {8192, 1}},
      {"20000 bytes over three passes", {20000}, {8192, 8192, 3636}},
      {"empty payload", {0}, {20}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Wire wire;
    int id = 1;
    for (int n : c.payloads) wire.handler.AddToSendQueue(id++, poolBytes(Bytes(static_cast<size_t>(n), std::uint8_t(n))), n);
    // Two passes more than needed show that an empty queue produces no write.
    for (size_t pass = 0; pass < c.writes.size() + 2; ++pass) wire.handler.LoopSendPackage();
    ASSERT_EQ(wire.writes.size(), c.writes.size());
    for (size_t i = 0; i < c.writes.size(); ++i) EXPECT_EQ(wire.writes[i].size(), c.writes[i]);
    // The writes are the frames back to back, in queue order.
    Bytes all;
    for (auto& w : wire.writes) all.insert(all.end(), w.begin(), w.end());
    size_t at = 0;
    for (size_t i = 0; i < c.payloads.size(); ++i) {
      ASSERT_LE(at + 20, all.size());
      // Walks the joined bytes by each frame's own length, so a missing, repeated or reordered
      // piece breaks the header checks or the final position.
      EXPECT_EQ(be32(&all[at]), std::uint32_t(c.payloads[i] + 20));
      EXPECT_EQ(be32(&all[at + 16]), std::uint32_t(i + 1));
      at += static_cast<size_t>(c.payloads[i]) + 20;
    }
    EXPECT_EQ(at, all.size());
  }
}

TEST(NetPackageHandler, RefusesBytesShorterThanTheirSize) {
  engine::LogCapture log;
  Wire wire;
  // The array really is too short for the stated size; the next call has a size but no array. Each
  // is refused with one error line and nothing is queued.
  wire.handler.AddToSendQueue(7, poolBytes(Bytes(10)), 100);
  wire.handler.AddToSendQueue(8, nullptr, 4);
  EXPECT_EQ(wire.handler.queued(), 0);
  EXPECT_EQ(log.texts(engine::LogType::Error).size(), 2u);
}

TEST(NetPackageHandler, DecodesServerFrames) {
  const Bytes twelve = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
  struct Case {
    const char* name;
    Bytes bytes;
    std::vector<Received> expected;
  } cases[] = {
      {"plain", FakeGameServer::serverFrame(9, twelve), {{9, twelve, false}}},
      {"gzip when the flags byte is 1", FakeGameServer::serverFrame(9, FakeGameServer::gzip(twelve), 1), {{9, twelve, false}}},
      {"flags 2 is plain", FakeGameServer::serverFrame(9, twelve, 2), {{9, twelve, false}}},
      {"no payload", FakeGameServer::serverFrame(5, {}), {{5, {}, true}}},
      {"two frames in one read", [&] {
         // Both frames arrive in a single read, so one DecodePackage call has to invoke the
         // callback twice, in order.
         Bytes b = FakeGameServer::serverFrame(1, {7});
         Bytes c = FakeGameServer::serverFrame(2, {8, 9});
         b.insert(b.end(), c.begin(), c.end());
         return b;
       }(), {{1, {7}, false}, {2, {8, 9}, false}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Decoder d;
    EXPECT_EQ(d.feed(c.bytes), NetPackageHandler::DecodeResult::Ok);
    ASSERT_EQ(d.frames.size(), c.expected.size());
    for (size_t i = 0; i < c.expected.size(); ++i) {
      EXPECT_EQ(d.frames[i].msgId, c.expected[i].msgId);
      EXPECT_EQ(d.frames[i].payload, c.expected[i].payload);
      EXPECT_EQ(d.frames[i].none, c.expected[i].none);
    }
  }
}

TEST(NetPackageHandler, AFrameSplitOverReadsIsDeliveredOnceAfterTheLast) {
  Decoder d;
  const Bytes frame = FakeGameServer::serverFrame(3, Bytes(100, 0x11));
  // The first piece ends inside the 4-byte length, so not even the size of the frame is known yet.
  d.feed(Bytes(frame.begin(), frame.begin() + 2));
  d.feed(Bytes(frame.begin() + 2, frame.begin() + 50));
  EXPECT_TRUE(d.frames.empty());
  d.feed(Bytes(frame.begin() + 50, frame.end()));
  ASSERT_EQ(d.frames.size(), 1u);
  EXPECT_EQ(d.frames[0].payload.size(), 100u);
}

TEST(NetPackageHandler, ReceiveBufferGrowsForFramesLongerThanItsStartCapacity) {
  // The length counts the 4-byte id but not itself, so 30716 makes a frame of 30720 bytes and
  // 30717 one more. The frame for 70000 arrives in nine pieces, and growing must keep those
  // already received.
  for (int length : {30716, 30717, 70000}) {
    SCOPED_TRACE(length);
    Decoder d;
    const Bytes frame = FakeGameServer::serverFrame(4, Bytes(static_cast<size_t>(length - 4), 0x22));
    for (size_t at = 0; at < frame.size(); at += 8192)
      d.feed(Bytes(frame.begin() + static_cast<long>(at), frame.begin() + static_cast<long>(std::min(frame.size(), at + 8192))));
    ASSERT_EQ(d.frames.size(), 1u);
    EXPECT_EQ(d.frames[0].payload.size(), static_cast<size_t>(length - 4));
  }
}

TEST(NetPackageHandler, BadLengthsAndDamagedPayloads) {
  engine::LogCapture log;
  {
    Decoder d;
    EXPECT_EQ(d.feed({0, 0, 0, 3, 0, 0, 0, 1}), NetPackageHandler::DecodeResult::BadFrameLength);
    // The second number is the same four bytes read low byte first: 3 becomes 0x03000000.
    EXPECT_TRUE(log.contains("接受数据异常, 数据长度超出限制: 3 50331648"));
    EXPECT_TRUE(d.frames.empty());
  }
  {
    // A gzip stream cut short, and one that inflates past the cap: (id, none, 0) after the line.
    const Bytes zipped = FakeGameServer::gzip(Bytes(1000, 0x33));
    Bytes truncated(zipped.begin(), zipped.begin() + static_cast<long>(zipped.size() / 2));
    const int cap = NetSettings::inflateCap;
    // The cut stream holds 1000 bytes at most and stays under this cap, so it fails for being
    // incomplete; the 100000 zeros fail for exceeding it.
    NetSettings::inflateCap = 4096;
    Decoder d;
    d.feed(FakeGameServer::serverFrame(6, truncated, 1));
    d.feed(FakeGameServer::serverFrame(7, FakeGameServer::gzip(Bytes(100000, 0)), 1));
    d.feed(FakeGameServer::serverFrame(8, {1, 2, 3}, 1));  // not gzip at all
    NetSettings::inflateCap = cap;
    // All three frames went through one decoder, so a payload that cannot be inflated does not
    // stop the frames after it.
    ASSERT_EQ(d.frames.size(), 3u);
    for (auto& f : d.frames) {
      EXPECT_TRUE(f.none);
      EXPECT_TRUE(f.payload.empty());
    }
  }
  {
    // A callback that throws loses only its own frame.
    Decoder d;
    int calls = 0;
    auto throwing = [&](std::int32_t id, NetBytes, std::int32_t) {
      ++calls;
      if (id == 1) throw std::runtime_error("boom");
    };
    Bytes two = FakeGameServer::serverFrame(1, {1});
    Bytes second = FakeGameServer::serverFrame(2, {2});
    two.insert(two.end(), second.begin(), second.end());
    // Both frames are in one read and the first callback throws; the count of 2 shows that
    // decoding went on to the second.
    d.handler.DecodePackage(poolBytes(two), static_cast<int>(two.size()), throwing);
    EXPECT_EQ(calls, 2);
    EXPECT_TRUE(log.contains("解析数据异常,boom"));
  }
  {
    Decoder d;
    EXPECT_EQ(d.handler.DecodePackage(nullptr, 0, d.callback), NetPackageHandler::DecodeResult::Refused);
    EXPECT_TRUE(log.contains("接受数据异常: bytesToRead <= 0 || bytes == null"));
    EXPECT_EQ(d.handler.DecodePackage(poolBytes({1}), 1, nullptr), NetPackageHandler::DecodeResult::Refused);
    EXPECT_TRUE(log.contains("解析消息的回调函数为空"));
  }
}

// A host message with a settable id and payload.
class TestMessage : public IClassCache, public IMsg {
 public:
  std::int32_t id = 0;
  // Counts how often the id is requested, which shows the repeated attempts made for an invalid
  // one.
  int asks = 0;
  NetBytes data;
  int size = 0;
  Identity identity;
  std::int32_t GetMsgId() override {
    ++asks;
    return id;
  }
  std::int32_t GetMsgSize() override { return size; }
  NetBytes GetMsgData() override { return data; }
  Identity msgIdentity() const override { return identity; }
};

// A message gives up its id and data when it is added to the queue. An id of 0 is asked for five
// times and then refused with a log line chosen by the message's identity; a valid id is asked for
// once.
TEST(NetPackageHandler, MessagesAreResolvedWhenQueuedAndInvalidIdsNamedByKind) {
  engine::LogCapture log;
  Wire wire;
  struct Case {
    IMsg::Identity who;
    const char* line;
  } cases[] = {
      {{}, "消息id异常 > 消息不是一个ILBaseMessageAdapter.Adaptor > 0"},
      {{true, true, "Game.LoginReq"}, "消息id异常 > Game.LoginReq >0"},
      {{true, false, ""}, "消息id异常 ad.instance == null >0"},
  };
  for (const auto& c : cases) {
    auto msg = std::make_shared<TestMessage>();
    msg->identity = c.who;
    wire.handler.AddToSendQueue(msg);
    EXPECT_EQ(msg->asks, 5);
    EXPECT_TRUE(log.contains(c.line)) << c.line;
  }
  EXPECT_EQ(wire.handler.queued(), 0);

  const std::uint32_t counter = NetFrameCounterPeek();
  auto failed = std::make_shared<TestMessage>();
  failed->id = 12;  // encoding gave no data: not sent, no counter value used
  wire.handler.AddToSendQueue(failed);
  EXPECT_EQ(wire.handler.queued(), 0);

  auto good = std::make_shared<TestMessage>();
  good->id = 77;
  // The array holds more than the stated size of 3, so the two trailing nines must not reach the
  // wire.
  good->data = poolBytes({1, 2, 3, 9, 9});
  good->size = 3;
  wire.handler.AddToSendQueue(good);
  EXPECT_EQ(good->asks, 1);
  wire.handler.LoopSendPackage();
  ASSERT_EQ(wire.writes.size(), 1u);
  EXPECT_EQ(wire.writes[0].size(), 23u);
  EXPECT_EQ(be32(&wire.writes[0][16]), 77u);
  EXPECT_EQ(Bytes(wire.writes[0].begin() + 20, wire.writes[0].end()), (Bytes{1, 2, 3}));
  // The counter was read before the failed message, so this match proves that the failure did not
  // use up a value.
  EXPECT_EQ(be32(&wire.writes[0][12]), 23u ^ counter ^ NetSettings::frameMask);
}

}  // namespace
}  // namespace harbor
