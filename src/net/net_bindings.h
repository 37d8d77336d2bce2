#pragma once
// The network client offered to scripts: MessageHandle, BaseMessage, RMessage, BigEndian and
// BytesUtils under `host.*`. Called once per domain on the main thread, after the core
// services are bound (it uses the byte arrays and the event buses).

#include "platform/script/domain.h"

namespace harbor {

void bindNet(script::Domain& domain);

}  // namespace harbor
