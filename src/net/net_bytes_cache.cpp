/*
 * Recycles byte arrays so that network traffic need not allocate a new one for each frame. Alloc
 * rounds a request up to a size class and takes the front array of that class's queue; Free puts
 * an array back at the end of the queue its length belongs to. The global front holds one lock
 * around each call and builds the allocator on first use. The conversion helpers at the end keep
 * no state.
 */
#include "net/net_bytes_cache.h"

#include <algorithm>
#include <bit>
#include <stdexcept>
#include <string>

#include "net/net_settings.h"
#include "platform/engine/console_log.h"

namespace harbor {

NetBytes MakeNetBytes(int size) { return std::make_shared<script::ByteArray>(static_cast<size_t>(std::max(size, 0))); }

// A second successful call throws away the queued arrays and fills new queues. The class sizes are
// the map keys, so Alloc and Free find a queue by its exact length.
bool NetCacheAlloctor::Init(int maxSize, int minSize, int increase, int count) {
  if (maxSize < minSize || minSize < 1 || count < 1 || increase < 1) return false;
  m_maxSize = maxSize;
  m_minSize = minSize;
  m_increase = increase;
  m_cacheQueues.clear();
  for (int sizeClass = minSize; sizeClass <= maxSize; sizeClass += increase) {
    auto& queue = m_cacheQueues[sizeClass];
    for (int i = 0; i < count; ++i) queue.push_back(MakeNetBytes(sizeClass));
    if (sizeClass > maxSize - increase) break;  // the next class would pass maxSize (or overflow)
  }
  return true;
}

int NetCacheAlloctor::_GetLevelBySize(int size) const {
  if (size > m_maxSize) return -1;
  if (size <= m_minSize) return m_minSize;
  // The smallest class not below size: minSize + k * increase.
  const long long steps = (static_cast<long long>(size) - m_minSize + m_increase - 1) / m_increase;
  // With minSize 64 and increase 64, size 100 gives steps = (36 + 63) / 64 = 1 and so class 128;
  // size 128 gives 127 / 64 = 1 and stays in class 128.
  return static_cast<int>(m_minSize + steps * m_increase);
}

NetBytes NetCacheAlloctor::Alloc(int size) {
  if (size > m_maxSize) return MakeNetBytes(size);
  const int sizeClass = _GetLevelBySize(size);
  auto it = m_cacheQueues.find(sizeClass);
  if (it == m_cacheQueues.end()) return nullptr;
  if (it->second.empty()) return MakeNetBytes(sizeClass);
  NetBytes bytes = std::move(it->second.front());
  it->second.pop_front();
  // A recycled array still holds its last user's bytes, so it is cleared here; a new array starts
  // as zeros.
  std::fill(bytes->data.begin(), bytes->data.end(), std::uint8_t{0});
  return bytes;
}

// Ownership is judged by use_count, so callers must move their pointer in: a copy kept by the
// caller makes the count 2 and the array is not queued.
void NetCacheAlloctor::Free(NetBytes bytes) {
  if (!bytes || bytes->data.empty()) return;
  const int length = static_cast<int>(bytes->data.size());
  if (length > m_maxSize) return;
  const int sizeClass = _GetLevelBySize(length);
  auto it = m_cacheQueues.find(sizeClass);
  if (it == m_cacheQueues.end()) return;
  if (length != sizeClass) {
    engine::ConsoleLog::error("归还的缓冲区长度不是key：" + std::to_string(sizeClass) + " " + std::to_string(length));
    return;
  }
  // Someone else (a script) still holds it: it stays theirs.
  if (bytes.use_count() != 1) return;
  if (static_cast<int>(it->second.size()) >= NetSettings::poolQueueCap) return;
  it->second.push_back(std::move(bytes));
}

void NetCacheAlloctor::FreeAll() { m_cacheQueues.clear(); }

void NetCacheAlloctor::FillBuffer(const script::ByteArray& source, int, script::ByteArray& destination, int count) {
  if (count < 0 || static_cast<size_t>(count) > source.data.size() || static_cast<size_t>(count) > destination.data.size())
    throw std::out_of_range("FillBuffer count exceeds an array.");
  std::copy_n(source.data.begin(), count, destination.data.begin());
}

int NetCacheAlloctor::queued(int sizeClass) const {
  auto it = m_cacheQueues.find(sizeClass);
  return it == m_cacheQueues.end() ? 0 : static_cast<int>(it->second.size());
}

// Recursive because Alloc calls Init with the lock already held; a plain mutex would deadlock
// there.
std::recursive_mutex GlobalNetBytesCache::lockObj;
std::unique_ptr<NetCacheAlloctor> GlobalNetBytesCache::allocator;

void GlobalNetBytesCache::Init(int maxSize, int minSize, int increase, int count) {
  std::lock_guard lock(lockObj);
  if (allocator) return;
  allocator = std::make_unique<NetCacheAlloctor>();
  allocator->Init(maxSize, minSize, increase, count);
}

NetBytes GlobalNetBytesCache::Alloc(int size) {
  std::lock_guard lock(lockObj);
  if (!allocator) Init(512, 64, 64, 1);
  return allocator->Alloc(size);
}

void GlobalNetBytesCache::Free(NetBytes bytes) {
  std::lock_guard lock(lockObj);
  if (allocator) allocator->Free(std::move(bytes));
}

int GlobalNetBytesCache::queued(int sizeClass) {
  std::lock_guard lock(lockObj);
  return allocator ? allocator->queued(sizeClass) : 0;
}

void GlobalNetBytesCache::resetForProcessStart() {
  std::lock_guard lock(lockObj);
  allocator.reset();
}

std::uint16_t BigEndian::ToBigEndian(std::uint16_t v) {
  // Swapping twice gives the first value back, which is why FromBigEndian can use these same
  // functions.
  return std::endian::native == std::endian::big ? v : std::uint16_t((v >> 8) | (v << 8));
}
std::uint32_t BigEndian::ToBigEndian(std::uint32_t v) {
  return std::endian::native == std::endian::big ? v : __builtin_bswap32(v);
}
std::uint64_t BigEndian::ToBigEndian(std::uint64_t v) {
  return std::endian::native == std::endian::big ? v : __builtin_bswap64(v);
}

script::ByteArray& BytesUtils::IntToBytes(script::ByteArray& bytes, std::int32_t value) {
  if (bytes.data.size() < 4) throw std::out_of_range("IntToBytes needs an array of at least 4 bytes.");
  const auto u = static_cast<std::uint32_t>(value);
  // Shifting keeps the result independent of the host's byte order: 0x01020304 is stored as 04 03
  // 02 01.
  for (int i = 0; i < 4; ++i) bytes.data[static_cast<size_t>(i)] = static_cast<std::uint8_t>(u >> (8 * i));
  return bytes;
}

std::int32_t BytesUtils::BytesToInt(const script::ByteArray& bytes, int offset) {
  // The negative test must come first: -1 cast to size_t plus 4 wraps to 3 and would pass the
  // second test.
  if (offset < 0 || static_cast<size_t>(offset) + 4 > bytes.data.size())
    throw std::out_of_range("BytesToInt reads past the end of the array.");
  std::uint32_t u = 0;
  for (int i = 0; i < 4; ++i) u |= std::uint32_t(bytes.data[static_cast<size_t>(offset + i)]) << (8 * i);
  return static_cast<std::int32_t>(u);
}

}  // namespace harbor
