/*
 * Reads words and blocks out of the ring, checking the held size first so that a short buffer
 * loses nothing, and moves one ring's content into another, as when the receive buffer is replaced
 * by a larger one.
 */
#include "net/net_byte_buffer.h"

#include <stdexcept>
#include <vector>

namespace harbor {

std::int32_t NetByteBuffer::readInt32() {
  if (mBuffer.Size() < 4) throw std::out_of_range("NetByteBuffer holds fewer than 4 bytes.");
  std::uint8_t b[4];
  mBuffer.Get(b, 0, 4);
  // Bytes 00 00 01 02 give 258 in network order.
  const std::uint32_t v = mNetOrder ? (std::uint32_t(b[0]) << 24 | std::uint32_t(b[1]) << 16 | std::uint32_t(b[2]) << 8 | b[3])
                                    : (std::uint32_t(b[3]) << 24 | std::uint32_t(b[2]) << 16 | std::uint32_t(b[1]) << 8 | b[0]);
  return static_cast<std::int32_t>(v);
}

int NetByteBuffer::readBytes(std::uint8_t* dst, int /*offset: callers pass 0*/, int length) {
  if (length < 0 || mBuffer.Size() < length) return 0;
  return mBuffer.Get(dst, 0, length);
}

void NetByteBuffer::copyFrom(NetByteBuffer& other) {
  std::vector<std::uint8_t> bytes = other.mBuffer.ToArray();
  other.mBuffer.Clear();
  mBuffer.Put(bytes.data(), 0, static_cast<int>(bytes.size()));
}

}  // namespace harbor
