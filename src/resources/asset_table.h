#pragma once
// The resource cache's table of loaded bundles. Main thread only, like the cache.

#include <cstddef>
#include <iterator>
#include <memory>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "resources/game_asset.h"

namespace harbor {

// The loaded bundles by name. Walks go in slot order: entries in the order they were added,
// except that a new entry takes the slot the latest removal freed (the table order the
// unloading walks follow). Slots are contiguous, so a walk is one pass over an array.
//
//   m_slots:  [ used "a" | free -> 3 | used "c" | free -> -1 ]   m_freeList = 1
//   m_index:  "a" -> 0, "c" -> 2
class AssetTable {
 public:
  using Entry = std::pair<std::string, std::shared_ptr<GameAsset>>;

  GameAsset* find(const std::string& name) const {
    auto it = m_index.find(name);
    return it == m_index.end() ? nullptr : m_slots[it->second].entry.second.get();
  }
  std::shared_ptr<GameAsset> get(const std::string& name) const {
    auto it = m_index.find(name);
    return it == m_index.end() ? nullptr : m_slots[it->second].entry.second;
  }
  bool contains(const std::string& name) const { return m_index.count(name) != 0; }
  void insert(const std::string& name, std::shared_ptr<GameAsset> asset);
  // Removes the entry only while it still holds `asset` (a cascade may have replaced it).
  bool erase(const std::string& name, const GameAsset* asset);
  size_t size() const { return m_index.size(); }
  void clear();
  // The index names exactly the used slots, under their own names, and the free list links
  // exactly the unused ones, each once.
  bool Verify() const;

  class const_iterator {
   public:
    using iterator_category = std::forward_iterator_tag;
    using value_type = Entry;
    using difference_type = std::ptrdiff_t;
    using pointer = const Entry*;
    using reference = const Entry&;
    const_iterator(const AssetTable* table, size_t slot) : m_table(table), m_slot(slot) { skip(); }
    const Entry& operator*() const { return m_table->m_slots[m_slot].entry; }
    const Entry* operator->() const { return &**this; }
    const_iterator& operator++() {
      ++m_slot;
      skip();
      return *this;
    }
    bool operator==(const const_iterator& o) const { return m_slot == o.m_slot; }

   private:
    void skip() {
      while (m_slot < m_table->m_slots.size() && !m_table->m_slots[m_slot].used) ++m_slot;
    }
    const AssetTable* m_table;
    size_t m_slot;
  };
  const_iterator begin() const { return {this, 0}; }
  const_iterator end() const { return {this, m_slots.size()}; }
  // The entries as they stand, for walks whose steps may change the table.
  std::vector<Entry> snapshot() const { return {begin(), end()}; }

 private:
  struct Slot {
    Entry entry;
    bool used = false;
    int nextFree = -1;
  };
  std::vector<Slot> m_slots;
  std::unordered_map<std::string, size_t> m_index;
  int m_freeList = -1;
};

}  // namespace harbor
