#pragma once
// Test access to the background list's single instance. Include in tests only.

#include "startup/back_file_list.h"

namespace harbor {

struct BackFileListTestAccess {
  static void reset() { BackFileList::reset(); }
};

}  // namespace harbor
