// Reads arbitrary bytes as a review configuration. Whatever reads must leave the manager's
// dependency arrays acyclic: a walk of every bundle's dependencies ends.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "resources/abc_manager.h"
#include "resources/table_reader.h"
#include "support/store_test_access.h"

namespace {

// Every bundle reachable from name, depth-first; false when a walk comes back to a bundle
// still on its path.
bool walkEnds(const harbor::AbcManager& m, const std::string& name, std::set<std::string>& onPath,
              std::set<std::string>& done, int depth) {
  if (depth > 100000) return false;
  if (done.count(name)) return true;
  if (!onPath.insert(name).second) return false;
  if (const auto* deps = m.GetDependence(name)) {
    for (const std::string& d : *deps) {
      if (!walkEnds(m, d, onPath, done, depth + 1)) return false;
    }
  }
  onPath.erase(name);
  done.insert(name);
  return true;
}

// The dependency records' names, read the way the reader reads them, to know where to start.
std::vector<std::string> recordNames(std::string_view bytes) {
  std::vector<std::string> names;
  try {
    harbor::TableReader r(bytes);
    r.skipString();
    int32_t dll = r.readInt();
    if (dll > 0) r.readBytes(dll);
    int32_t n = r.readCount(4);
    for (int32_t i = 0; i < n; ++i) {
      names.push_back(r.readString());
      int16_t c = r.readShortCount(2);
      for (int16_t j = 0; j < c; ++j) r.skipString();
    }
  } catch (const harbor::TableError&) {
  }
  return names;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using harbor::AbcManager;
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  AbcManager& m = AbcManager::Singleton();
  harbor::AbcManagerTestAccess::reset();
  try {
    m.ParseConfig(bytes);
  } catch (const harbor::TableError&) {
    harbor::AbcManagerTestAccess::reset();
    return 0;
  }
  std::set<std::string> onPath, done;
  for (const std::string& name : recordNames(bytes)) {
    if (!walkEnds(m, name, onPath, done, 0)) std::abort();
  }
  harbor::AbcManagerTestAccess::reset();
  return 0;
}
