/*
 * Covers the storage under the network code: the pool of byte arrays sorted into size classes, its
 * process-wide wrapper, the ring buffer, the byte buffer for network-order reads and the byte
 * order helpers. Arrays are taken with Alloc and handed back with Free, which keeps one only if
 * its length is a class and no one else holds it.
 */
#include "net/net_bytes_cache.h"

#include <gtest/gtest.h>

#include "net/circular_buffer.h"
#include "net/net_byte_buffer.h"
#include "platform/engine/console_log.h"

namespace harbor {
namespace {

TEST(NetCacheAlloctor, SizeClassesOfTheNetworkStart) {
  NetCacheAlloctor pool;
  // Sets up classes from 64 to 512 in steps of 64, with five arrays ready in each. A request is
  // rounded up to its class, so 449 gets 512; above 512 the array has exactly the size asked for
  // and belongs to no class.
  ASSERT_TRUE(pool.Init(512, 64, 64, 5));
  struct Case {
    int asked;
    size_t length;
  } cases[] = {{1, 64}, {64, 64}, {65, 128}, {449, 512}, {512, 512}, {513, 513}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.asked);
    EXPECT_EQ(pool.Alloc(c.asked)->data.size(), c.length);
  }
  EXPECT_EQ(pool._GetLevelBySize(100), 128);
  EXPECT_EQ(pool._GetLevelBySize(513), -1);
}

TEST(NetCacheAlloctor, RefusesBadInitialisation) {
  NetCacheAlloctor pool;
  // The largest size may not lie below the smallest class.
  EXPECT_FALSE(pool.Init(32, 64, 64, 5));
  EXPECT_FALSE(pool.Init(512, 0, 64, 5));
  EXPECT_FALSE(pool.Init(512, 64, 64, 0));
}

TEST(NetCacheAlloctor, ReusesZeroedArraysAndMakesNewOnesWhenEmpty) {
  NetCacheAlloctor pool;
  pool.Init(512, 64, 64, 5);
  std::vector<NetBytes> taken;
  // Takes all five prepared arrays of the 128 class, so the next request has to create one.
  for (int i = 0; i < 5; ++i) taken.push_back(pool.Alloc(100));
  EXPECT_EQ(pool.queued(128), 0);
  NetBytes sixth = pool.Alloc(100);  // new, then kept
  ASSERT_EQ(sixth->data.size(), 128u);
  // Leaves a mark in the array, so the last check can tell whether it was cleared before reuse.
  sixth->data[0] = 7;
  pool.Free(std::move(sixth));
  EXPECT_EQ(pool.queued(128), 1);
  EXPECT_EQ(pool.Alloc(128)->data[0], 0) << "a reused array is cleared";
}

TEST(NetCacheAlloctor, FreeKeepsOnlyArraysOfAClassThatNobodyElseHolds) {
  engine::LogCapture log;
  NetCacheAlloctor pool;
  pool.Init(512, 64, 64, 1);
  pool.Alloc(64);  // empties the 64 class

  pool.Free(MakeNetBytes(100));  // no class: logged, dropped
  ASSERT_EQ(log.entries().size(), 1u);
  EXPECT_EQ(log.entries()[0].text, "归还的缓冲区长度不是key：128 100");

  pool.Free(MakeNetBytes(513));  // above the classes: silently dropped
  pool.Free(nullptr);
  EXPECT_EQ(log.entries().size(), 1u);

  // A script still holds this one: it keeps its storage and never sits in the pool twice.
  NetBytes held = pool.Alloc(64);
  NetBytes copy = held;
  // A second reference is still alive, so this Free only drops its own; the array is queued when
  // the last holder returns it.
  pool.Free(std::move(copy));
  EXPECT_EQ(pool.queued(64), 0);
  pool.Free(std::move(held));
  EXPECT_EQ(pool.queued(64), 1);

  pool.FreeAll();
  EXPECT_EQ(pool.Alloc(64), nullptr) << "a class without a queue gives none";
}

TEST(GlobalNetBytesCache, FirstInitWinsAndAllocInitialisesOnDemand) {
  // The wrapper's state is static, so it is reset before and after to keep this test and the
  // others independent.
  GlobalNetBytesCache::resetForProcessStart();
  EXPECT_EQ(GlobalNetBytesCache::Alloc(10)->data.size(), 64u);  // Init(512, 64, 64, 1) first
  GlobalNetBytesCache::Init(1024, 16, 16, 9);                   // changes nothing
  // Under the second settings 10 bytes would have received 16 and 600 would have fallen into a
  // class, so 64 and 600 prove that the first ones still apply.
  EXPECT_EQ(GlobalNetBytesCache::Alloc(10)->data.size(), 64u);
  EXPECT_EQ(GlobalNetBytesCache::Alloc(600)->data.size(), 600u);
  GlobalNetBytesCache::resetForProcessStart();
}

TEST(CircularBuffer, PutCutsToTheFreeRoomAndResetHeadRereadsAcrossTheEnd) {
  CircularBuffer<std::uint8_t> ring(8);
  const std::vector<std::uint8_t> six = {1, 2, 3, 4, 5, 6};
  ASSERT_EQ(ring.Put(six), 6);
  EXPECT_EQ(ring.Put(std::vector<std::uint8_t>{7, 8, 9, 10, 11}), 2);
  EXPECT_EQ(ring.Size(), 8);

  std::vector<std::uint8_t> out(6);
  ring.Get(out);  // head now at 6
  // The head is at 6 with 7 and 8 still held, so 20 and 21 go to slots 0 and 1 and the next read
  // crosses the end.
  ring.Put(std::vector<std::uint8_t>{20, 21});  // wraps to the start
  std::vector<std::uint8_t> four(4);
  ASSERT_EQ(ring.Get(four), 4);
  EXPECT_EQ(four, (std::vector<std::uint8_t>{7, 8, 20, 21}));
  // Moves the head back over the four elements just read; they are still intact because nothing
  // was put in between.
  ring.ResetHead(4);
  std::vector<std::uint8_t> again(4);
  ring.Get(again);
  EXPECT_EQ(again, four);
}

TEST(CircularBuffer, ErrorsAndCapacityChanges) {
  EXPECT_THROW(CircularBuffer<int>(-1), std::invalid_argument);
  CircularBuffer<int> ring(2);
  ring.Put(1);
  ring.Put(2);
  // Putting a single element into a full ring throws, unlike the span form, which stores what
  // fits.
  EXPECT_THROW(ring.Put(3), std::logic_error);
  EXPECT_THROW(ring.Capacity(1), std::out_of_range);
  ring.Get();
  ring.Put(3);  // wraps
  // Growing must keep the logical order although 3 sits in front of 2 in storage.
  ring.Capacity(4);
  EXPECT_EQ(ring.ToArray(), (std::vector<int>{2, 3}));
  ring.Get();
  ring.Get();
  EXPECT_THROW(ring.Get(), std::logic_error);

  CircularBuffer<int> overflow(3, true);
  // With overflow allowed the oldest elements give way. The temporary vector lives until the end
  // of the statement, so its pointer stays valid for the call.
  overflow.Put(std::vector<int>{1, 2, 3, 4, 5}.data(), 0, 5);
  EXPECT_EQ(overflow.Size(), 3);
  EXPECT_EQ(overflow.ToArray(), (std::vector<int>{3, 4, 5}));
}

TEST(NetByteBuffer, ReadsWordsInNetworkOrderAndRefusesShortReads) {
  NetByteBuffer buffer(16, true);
  buffer.put(std::vector<std::uint8_t>{0x00, 0x00, 0x01, 0x02, 0xAA});
  EXPECT_EQ(buffer.readInt32(), 0x0102);
  std::uint8_t dst[4] = {};
  // A short read takes nothing, so the 0xAA byte is still there for the other buffer.
  EXPECT_EQ(buffer.readBytes(dst, 0, 2), 0) << "fewer held than asked";
  EXPECT_EQ(buffer.remaining(), 1);
  EXPECT_EQ(buffer.canUse(), 15);

  NetByteBuffer bigger(32, true);
  bigger.copyFrom(buffer);
  EXPECT_EQ(buffer.remaining(), 0);
  EXPECT_EQ(bigger.readByte(), 0xAA);
}

TEST(ByteOrder, BigEndianAndLittleEndianHelpers) {
  // The expected swap holds on a little-endian host.
  EXPECT_EQ(BigEndian::ToBigEndian(std::uint32_t{0x01020304}), 0x04030201u);
  EXPECT_EQ(BigEndian::FromBigEndian(BigEndian::ToBigEndian(std::int64_t{-5})), -5);
  EXPECT_EQ(BigEndian::ToBigEndian(std::int16_t{0x0102}), 0x0201);
  script::ByteArray bytes(6);
  BytesUtils::IntToBytes(bytes, 0x0A0B0C0D);
  EXPECT_EQ(bytes.data[0], 0x0D);
  EXPECT_EQ(bytes.data[3], 0x0A);
  EXPECT_EQ(BytesUtils::BytesToInt(bytes, 0), 0x0A0B0C0D);
  // Four bytes from offset 3 would need index 6, one past the end.
  EXPECT_THROW(BytesUtils::BytesToInt(bytes, 3), std::out_of_range);
  script::ByteArray small(3);
  EXPECT_THROW(BytesUtils::IntToBytes(small, 1), std::out_of_range);
}

}  // namespace
}  // namespace harbor
