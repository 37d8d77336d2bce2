/*
 * Keeps one plug-in object; reset assigns over it, so references stay valid.
 */
#include "platform/native/quick_sdk.h"

namespace harbor::native {

QuickSDK& QuickSDK::getInstance() {
  static QuickSDK sdk;
  return sdk;
}

void QuickSDK::reset() { getInstance() = QuickSDK(); }

}  // namespace harbor::native
