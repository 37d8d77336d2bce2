#pragma once
// Settings of the network client. The frame mask and the counter's start value are shared
// with the game server (its fake in the tests and tools/game_server read the same defaults);
// they prove a frame comes from this client and are never logged. Set before the first
// connect; read from any thread afterwards.

#include <cstdint>

namespace harbor {

struct NetSettings {
  // Check word of a client frame: Length ^ counter ^ frameMask.
  static inline std::uint32_t frameMask = 0x5A3C96E1u;
  // The process-wide frame counter's first value.
  static inline std::uint32_t counterStart = 1;
  // Connect time-out, name resolution included.
  static inline int connectTimeoutMs = 5000;
  // A blocking write that moves nothing for this long fails as SendErr.
  static inline int writeTimeoutMs = 15000;
  // The receive buffer grows as frames need, up to this many bytes: at least the largest frame
  // the 23-bit length allows (0x7FFFFF + 4).
  static inline int receiveBufferCap = 0x7FFFFF + 8;
  // An inflated payload larger than this is refused.
  static inline int inflateCap = 16 << 20;
  // Above this many records waiting for the main thread the client stops reading (TCP
  // back-pressure: nothing is lost, the server's writes wait).
  static inline int receiveHighWater = 20000;
  // Arrays kept a size class in the byte pool; more given back are dropped.
  static inline int poolQueueCap = 1024;
  // Largest buffer the message encoder grows to after failing writes.
  static inline int encodeBufferCap = 16 << 20;
};

}  // namespace harbor
