#pragma once
// Pooled byte arrays of the network path: NetCacheAlloctor keeps FIFO queues of arrays in fixed
// size classes (minSize, minSize + increase, ... up to maxSize); GlobalNetBytesCache is the one
// process-wide, locked front every thread uses. BigEndian and BytesUtils are small byte-order
// helpers offered to the scripts.
//
// An array handed out is usually longer than asked (its class length): every user carries the
// real length beside it. Arrays are shared with scripts (a received payload is a script byte
// array), so Free keeps an array only when the caller held the last reference: a payload a
// script still holds keeps its storage, and an array can never sit in a queue twice. Queues
// are capped (NetSettings::poolQueueCap) so a burst cannot pin memory for ever.

#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <mutex>

#include "platform/script/byte_array.h"

namespace harbor {

using NetBytes = std::shared_ptr<script::ByteArray>;

// Makes an array of exactly `size` zero bytes (not from a pool).
NetBytes MakeNetBytes(int size);

class NetCacheAlloctor {
 public:
  // False (nothing done) when maxSize < minSize, minSize < 1, count < 1 or increase < 1;
  // otherwise fills every class's queue with count arrays.
  bool Init(int maxSize, int minSize, int increase, int count);
  // Above maxSize: a new array of exactly size. Else a pooled array of the class, zeroed, or a
  // new one when its queue is empty; none when the class has no queue (after FreeAll).
  NetBytes Alloc(int size);
  // Takes the caller's reference. None, empty, longer than maxSize, still held elsewhere, or a
  // full queue: dropped silently. A length that is no class: logged and dropped.
  void Free(NetBytes bytes);
  // The class of a length, or -1 above maxSize.
  int _GetLevelBySize(int size) const;
  void FreeAll();
  // Copies count bytes from the start of source to the start of destination.
  static void FillBuffer(const script::ByteArray& source, int unused, script::ByteArray& destination, int count);

  // Arrays now queued for a class (tests and diagnostics).
  int queued(int sizeClass) const;

 private:
  std::map<int, std::deque<NetBytes>> m_cacheQueues;
  int m_minSize = 0;
  int m_maxSize = 0;
  int m_increase = 1;
};

class GlobalNetBytesCache {
 public:
  // Creates the allocator only when none exists: the first call wins.
  static void Init(int maxSize, int minSize, int increase, int count);
  // Init(512, 64, 64, 1) first when no allocator exists.
  static NetBytes Alloc(int size);
  static void Free(NetBytes bytes);
  static int queued(int sizeClass);
  // Drops the allocator (tests start from no allocator).
  static void resetForProcessStart();

 private:
  static std::recursive_mutex lockObj;
  static std::unique_ptr<NetCacheAlloctor> allocator;
};

struct BigEndian {
  static std::uint16_t ToBigEndian(std::uint16_t v);
  static std::uint32_t ToBigEndian(std::uint32_t v);
  static std::uint64_t ToBigEndian(std::uint64_t v);
  static std::int16_t ToBigEndian(std::int16_t v) { return std::int16_t(ToBigEndian(std::uint16_t(v))); }
  static std::int32_t ToBigEndian(std::int32_t v) { return std::int32_t(ToBigEndian(std::uint32_t(v))); }
  static std::int64_t ToBigEndian(std::int64_t v) { return std::int64_t(ToBigEndian(std::uint64_t(v))); }
  // The same swap read back.
  template <class T>
  static T FromBigEndian(T v) { return ToBigEndian(v); }
};

struct BytesUtils {
  // Writes value little-endian into bytes 0..3; out of range when the array is shorter.
  static script::ByteArray& IntToBytes(script::ByteArray& bytes, std::int32_t value);
  // A little-endian int32 at offset; out of range when fewer than 4 bytes follow.
  static std::int32_t BytesToInt(const script::ByteArray& bytes, int offset);
};

}  // namespace harbor
