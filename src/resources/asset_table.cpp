#include "resources/asset_table.h"

namespace harbor {

void AssetTable::insert(const std::string& name, std::shared_ptr<GameAsset> asset) {
  if (auto it = m_index.find(name); it != m_index.end()) {
    m_slots[it->second].entry.second = std::move(asset);
    return;
  }
  size_t slot;
  if (m_freeList >= 0) {
    slot = static_cast<size_t>(m_freeList);
    m_freeList = m_slots[slot].nextFree;
  } else {
    slot = m_slots.size();
    m_slots.emplace_back();
  }
  m_slots[slot] = Slot{{name, std::move(asset)}, true, -1};
  m_index.emplace(name, slot);
}

bool AssetTable::erase(const std::string& name, const GameAsset* asset) {
  auto it = m_index.find(name);
  if (it == m_index.end() || m_slots[it->second].entry.second.get() != asset) return false;
  Slot& slot = m_slots[it->second];
  slot.entry = {};
  slot.used = false;
  slot.nextFree = m_freeList;
  m_freeList = static_cast<int>(it->second);
  m_index.erase(it);
  return true;
}

void AssetTable::clear() {
  m_index.clear();
  m_slots.clear();
  m_freeList = -1;
}

bool AssetTable::Verify() const {
  size_t used = 0;
  for (size_t i = 0; i < m_slots.size(); ++i) {
    if (!m_slots[i].used) continue;
    ++used;
    auto it = m_index.find(m_slots[i].entry.first);
    if (it == m_index.end() || it->second != i) return false;
  }
  if (used != m_index.size()) return false;
  std::vector<bool> onFreeList(m_slots.size(), false);
  size_t free = 0;
  for (int at = m_freeList; at >= 0; at = m_slots[static_cast<size_t>(at)].nextFree) {
    size_t slot = static_cast<size_t>(at);
    if (slot >= m_slots.size() || m_slots[slot].used || onFreeList[slot]) return false;
    onFreeList[slot] = true;
    ++free;
  }
  return used + free == m_slots.size();
}

}  // namespace harbor
