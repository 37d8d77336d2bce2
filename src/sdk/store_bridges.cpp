/*
 * Builds each singleton on the first Singleton call and returns that same object afterwards;
 * HelpShiftBridge's Init ignores its arguments and logs one error line.
 */
#include "sdk/store_bridges.h"

#include "platform/engine/console_log.h"

namespace harbor::sdk {

InAppPurchase& InAppPurchase::Singleton() {
  static InAppPurchase purchase;
  return purchase;
}

HelpShiftBridge& HelpShiftBridge::Singleton() {
  static HelpShiftBridge bridge;
  return bridge;
}

void HelpShiftBridge::Init(const void*, const std::string&, const std::string&, const std::string&) {
  engine::ConsoleLog::error("当前HelpShiftBridge 未实现");
}

}  // namespace harbor::sdk
