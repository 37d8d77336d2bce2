#pragma once
// ChannelManager: the distribution channel of this build (name and id), read once at start-up
// from the packaged text asset "channel". Main thread only.
//
// The member names are the scripts' API and are kept as they are spelled.

#include <string>

#include "platform/engine/json_tree.h"

namespace harbor {

class ChannelManager {
 public:
  // Reads the packaged channel text: {"current": <name>, <name>: <id>, ...}. A missing text
  // writes an error line and keeps the defaults; a text that does not parse, is no object or
  // has no "current" keeps them silently.
  static void Init();

  // The channel id ("-1" until Init finds one) and name ("editor" until then).
  static const std::string& Channel() { return curChannel; }
  static const std::string& ChannelName() { return curChannelName; }

  static inline engine::JsonNode json;
  static inline std::string curChannel = "-1";
  static inline std::string curChannelName = "editor";

 private:
  friend struct ChannelManagerTestAccess;
  static void reset();
};

}  // namespace harbor
