#pragma once
// Test access to the forced update's instance.

#include <cstdint>
#include <string>

#include "startup/force_file_list.h"

namespace harbor {

struct ForceFileListTestAccess {
  // Drops the instance and the kept list, so the next Singleton() starts a fresh update.
  static void reset() { ForceFileList::resetState(); }
  static int32_t failedTimes(ForceFileList& f) { return f.failedTimes; }
  static int32_t forceUrlIdx(ForceFileList& f) { return f.forceUrlIdx; }
  static size_t fileCount(ForceFileList& f) { return f.fileMap.size(); }
  static bool hasFile(ForceFileList& f, const std::string& key) { return f.fileMap.count(key) > 0; }
  static const engine::JsonNode& newJson(ForceFileList& f) { return f.newJson; }
};

}  // namespace harbor
