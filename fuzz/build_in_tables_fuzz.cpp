// Reads arbitrary bytes as the built-in list and as the built-in name map. A list that reads
// writes back to bytes that read to the same list (offsets never negative); the name map's key
// order lists each of its keys once.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "resources/build_in_list.h"
#include "resources/build_in_name_map.h"
#include "resources/table_reader.h"

namespace {

bool same(const std::vector<harbor::BuildInList::Packed>& a, const std::vector<harbor::BuildInList::Packed>& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (a[i].name != b[i].name || a[i].md5 != b[i].md5 || a[i].offset != b[i].offset) return false;
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using harbor::BuildInList;
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  try {
    BuildInList list = BuildInList::Parse(bytes);
    for (const auto& p : list.offsetList) {
      if (p.offset < 0) std::abort();
    }
    std::string written;
    try {
      written = list.Write();
    } catch (const harbor::TableError&) {
      written.clear();  // a text that grew past 65535 bytes as it was read: cannot be written back
    }
    if (!written.empty()) {
      BuildInList again = BuildInList::Parse(written);
      if (again.containerFile != list.containerFile || again.reviewConfigName != list.reviewConfigName ||
          !same(again.md5List, list.md5List) || !same(again.offsetList, list.offsetList)) {
        std::abort();
      }
    }
  } catch (const harbor::TableError&) {
  }

  std::map<std::string, std::string> map;
  std::vector<std::string> order;
  try {
    harbor::BuildInNameMap::Parse(bytes, map, &order);
  } catch (const harbor::TableError&) {
  }
  if (order.size() != map.size()) std::abort();
  for (const std::string& key : order) {
    if (!map.count(key)) std::abort();
  }
  return 0;
}
