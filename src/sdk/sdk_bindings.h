#pragma once
// The device-services facade offered to scripts: GameSDK and AndroidBrigde under `host.*`
// (the platform object an Android call hands back is an opaque engine.AndroidJavaObject).
// Called once per domain on the main thread.

#include "platform/script/domain.h"

namespace harbor {

void bindSdk(script::Domain& domain);

}  // namespace harbor
