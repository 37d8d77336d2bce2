#pragma once
// IMsg: what the send path asks of a message object (the game's messages, host or script).
// Asked on the thread that queues the message (the main thread for script messages).

#include <cstdint>
#include <string>

#include "net/net_bytes_cache.h"

namespace harbor {

class IMsg {
 public:
  // Who a message is, for the send path's invalid-id line. Script messages (made through the
  // message adapter) say so and name their script type.
  struct Identity {
    bool isScriptMessage = false;  // an instance of the message adapter
    bool hasScriptInstance = false;
    std::string scriptTypeName;    // the script type's full name
  };

  virtual ~IMsg() = default;
  virtual std::int32_t GetMsgId() = 0;
  virtual std::int32_t GetMsgSize() = 0;
  // The encoded payload: an array at least GetMsgSize() long, or none when encoding failed.
  virtual NetBytes GetMsgData() = 0;

  virtual Identity msgIdentity() const { return {}; }
};

}  // namespace harbor
