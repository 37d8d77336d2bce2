#pragma once
// Keeps a dependency table acyclic, so that no walk of it (loading a bundle's dependencies and
// theirs) can run forever. Main thread only.

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "core/debuger.h"

namespace harbor {

// Depth-first from every record just set (iteratively: chains may be long). The table was
// acyclic before, so any cycle runs through one of them. An edge that reaches a bundle still on
// the current path closes a cycle; it is dropped so no walk of the table can run forever.
template <class Map>
void BreakDependencyCycles(Map& table, const std::vector<std::string>& changed) {
  if (changed.empty()) return;
  enum : uint8_t { White, Gray, Black };
  // Keyed by views of the table's own keys, which stay valid while edges are dropped.
  std::unordered_map<std::string_view, uint8_t> state;
  state.reserve(changed.size() * 2);
  std::vector<std::pair<std::vector<std::string>*, size_t>> stack;
  std::vector<std::string_view> path;
  for (const std::string& name : changed) {
    auto rootIt = table.find(name);
    if (rootIt == table.end()) continue;
    uint8_t& rootState = state[rootIt->first];
    if (rootState != White) continue;
    rootState = Gray;
    stack.emplace_back(&rootIt->second, 0);
    path.push_back(rootIt->first);
    while (!stack.empty()) {
      auto& [deps, i] = stack.back();
      if (i >= deps->size()) {
        state[path.back()] = Black;
        stack.pop_back();
        path.pop_back();
        continue;
      }
      const std::string& dep = (*deps)[i];
      auto it = table.find(dep);
      if (it == table.end()) {  // a bundle without dependencies ends every walk
        ++i;
        continue;
      }
      uint8_t& s = state[it->first];
      if (s == Gray) {
        Debuger::Err("Failed to use dependency '" + std::string(path.back()) + "' -> '" + dep + "': it closes a cycle.");
        deps->erase(deps->begin() + static_cast<std::ptrdiff_t>(i));
        continue;
      }
      ++i;
      if (s == Black) continue;
      s = Gray;
      path.push_back(it->first);
      stack.emplace_back(&it->second, 0);
    }
  }
}

}  // namespace harbor
