#pragma once
// NetByteBuffer: the receive buffer of one connection, a byte ring that reads 32-bit words in
// network order. Used by that connection's job thread only.

#include <cstdint>

#include "net/circular_buffer.h"

namespace harbor {

class NetByteBuffer {
 public:
  NetByteBuffer(int maxSize, bool netOrder) : mNetOrder(netOrder), mMaxSize(maxSize), mBuffer(maxSize, false) {}

  // Appends; bytes beyond the free room are not taken.
  int put(const std::uint8_t* bytes, int offset, int len) { return mBuffer.Put(bytes, offset, len); }
  int put(const std::vector<std::uint8_t>& bytes) { return mBuffer.Put(bytes); }

  // Four bytes as int32 (big-endian when netOrder). Fewer than four held: out of range.
  std::int32_t readInt32();
  std::uint8_t readByte() { return mBuffer.Get(); }
  // Fewer than length held: 0 and nothing read. Else length bytes to the start of dst.
  int readBytes(std::uint8_t* dst, int offset, int length);

  int remaining() const { return mBuffer.Size(); }
  int canUse() const { return mMaxSize - mBuffer.Size(); }
  int maxSize() const { return mMaxSize; }
  void resetHead(int count) { mBuffer.ResetHead(count); }
  void clear() { mBuffer.Clear(); }
  // Moves every byte other holds to the end of this one; other is left empty.
  void copyFrom(NetByteBuffer& other);

 private:
  bool mNetOrder;
  int mMaxSize;
  CircularBuffer<std::uint8_t> mBuffer;
};

}  // namespace harbor
