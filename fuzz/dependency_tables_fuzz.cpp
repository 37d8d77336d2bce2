// Applies arbitrary bytes as two packs in turn (the first two bytes give the first pack's
// length), first as dependency tables, then as a language table with its languages and a
// ".lgbytes" pack. Whatever is taken must leave the dependency table acyclic and every name in
// both tables safe; a language is one plain segment.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "resources/res_dep_manager.h"
#include "resources/safe_name.h"
#include "resources/table_reader.h"
#include "support/store_test_access.h"

namespace {

using Table = std::unordered_map<std::string, std::vector<std::string>>;

// Depth-first over the whole table (iteratively); true when an edge reaches a bundle still on
// the current path.
bool hasCycle(const Table& table) {
  enum : uint8_t { White, Gray, Black };
  std::unordered_map<std::string_view, uint8_t> state;
  for (const auto& [root, rootDeps] : table) {
    if (state[root] != White) continue;
    std::vector<std::pair<const std::vector<std::string>*, size_t>> stack{{&rootDeps, 0}};
    std::vector<std::string_view> path{root};
    state[root] = Gray;
    while (!stack.empty()) {
      auto& [deps, i] = stack.back();
      if (i == deps->size()) {
        state[path.back()] = Black;
        path.pop_back();
        stack.pop_back();
        continue;
      }
      auto it = table.find((*deps)[i++]);
      if (it == table.end()) continue;
      uint8_t& s = state[it->first];
      if (s == Gray) return true;
      if (s == Black) continue;
      s = Gray;
      path.push_back(it->first);
      stack.emplace_back(&it->second, 0);
    }
  }
  return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using harbor::ResDepManager;
  using harbor::SafeName;
  if (size < 2) return 0;
  const std::string_view all(reinterpret_cast<const char*>(data) + 2, size - 2);
  const size_t split = std::min<size_t>((size_t{data[0]} << 8) | data[1], all.size());
  const std::string_view packs[2] = {all.substr(0, split), all.substr(split)};

  ResDepManager& m = ResDepManager::Singleton();
  harbor::ResDepManagerTestAccess::reset();
  for (std::string_view pack : packs) {
    try {
      m.ApplyDependencyTable(pack, "fuzz");
    } catch (const harbor::TableError&) {
    }
  }
  for (const auto& [name, deps] : m.depConfMap) {
    if (!SafeName::IsValid(name)) std::abort();
    for (const std::string& d : deps) {
      if (!SafeName::IsValid(d)) std::abort();
    }
  }
  if (hasCycle(m.depConfMap)) std::abort();

  for (int i = 0; i < 2; ++i) {
    try {
      m.ApplyLanguageTable(packs[i], i == 0, "fuzz");
    } catch (const harbor::TableError&) {
    }
  }
  for (const auto& [name, on] : m.lanaugeConfMap) {
    if (!SafeName::IsValid(name)) std::abort();
  }
  for (const std::string& lang : m.languageList) {
    if (!SafeName::IsValid(lang) || lang.find('/') != std::string::npos) std::abort();
  }
  harbor::ResDepManagerTestAccess::reset();
  return 0;
}
