#pragma once
// A hash table from K to V for the scripts and the scene base class's component table. Pairs
// are visited in table order: insertion order, where a removed pair's slot is reused by the next
// insertion (callers see the same order as the original table). One thread at a time.

#include <cstddef>
#include <functional>
#include <optional>
#include <unordered_map>
#include <utility>
#include <vector>

namespace harbor {

template <class K, class V>
class Map {
 public:
  // Inserts or overwrites.
  void add(const K& key, V val) { set(key, std::move(val)); }
  void reset(const K& key, V val) { set(key, std::move(val)); }

  bool ContainsKey(const K& key) const { return mIndex.contains(key); }
  bool containsValue(const V& val) const {
    for (const auto& slot : mContainer) {
      if (slot && slot->second == val) return true;
    }
    return false;
  }
  // The value, or V{} (null, zero) for a missing key.
  V get(const K& key) const {
    auto it = mIndex.find(key);
    return it == mIndex.end() ? V{} : mContainer[it->second]->second;
  }
  // Nothing for a missing key.
  void remove(const K& key) {
    auto it = mIndex.find(key);
    if (it == mIndex.end()) return;
    mContainer[it->second].reset();
    mFree.push_back(it->second);
    mIndex.erase(it);
  }
  // The pairs in table order.
  std::vector<std::pair<K, V>> Container() const {
    std::vector<std::pair<K, V>> out;
    out.reserve(mIndex.size());
    for (const auto& slot : mContainer) {
      if (slot) out.push_back(*slot);
    }
    return out;
  }
  int Count() const { return static_cast<int>(mIndex.size()); }
  void clear() {
    mContainer.clear();
    mFree.clear();
    mIndex.clear();
  }
  // Calls action(key, value) once per pair in table order. The action must not change the map.
  template <class F>
  void runAction(F&& action) const {
    for (const auto& slot : mContainer) {
      if (slot) action(slot->first, slot->second);
    }
  }

 private:
  void set(const K& key, V val) {
    auto it = mIndex.find(key);
    if (it != mIndex.end()) {
      mContainer[it->second]->second = std::move(val);
      return;
    }
    std::size_t at;
    if (!mFree.empty()) {
      at = mFree.back();
      mFree.pop_back();
      mContainer[at].emplace(key, std::move(val));
    } else {
      at = mContainer.size();
      mContainer.emplace_back(std::in_place, key, std::move(val));
    }
    mIndex.emplace(key, at);
  }

  std::vector<std::optional<std::pair<K, V>>> mContainer;  // slots; empty ones are free
  std::vector<std::size_t> mFree;                          // freed slots, last freed reused first
  std::unordered_map<K, std::size_t> mIndex;               // key -> slot
};

}  // namespace harbor
