#pragma once
// Tests' way into ABDownLoader's internals. Main thread only.

#include "resources/ab_down_loader.h"

namespace harbor {

struct ABDownLoaderTestAccess {
  // Drops the instance so the next Singleton() creates a fresh one.
  static void Reset() { ABDownLoader::instance().reset(); }
};

}  // namespace harbor
