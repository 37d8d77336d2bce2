#pragma once
// A keyed queue: values in the order their keys were added, each reachable by key. No locks;
// one thread at a time.

#include <algorithm>
#include <list>
#include <sstream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>

#include "core/logger.h"
#include "core/map.h"
#include "core/null_value.h"

namespace harbor {

namespace detail {

// The key's text in reports.
template <class T>
std::string keyText(const T& key) {
  if constexpr (std::is_same_v<T, bool>) return key ? "True" : "False";
  else if constexpr (std::is_arithmetic_v<T>) return std::to_string(key);
  else if constexpr (std::is_convertible_v<const T&, std::string_view>) return std::string(std::string_view(key));
  else if constexpr (requires(std::ostream& os) { os << key; }) {
    std::ostringstream os;
    os << key;
    return os.str();
  } else return typeid(T).name();
}

}  // namespace detail

template <class TKey, class TVal>
class NoneBlockingSequenceQueue {
 public:
  // A key already queued is reported ("重复添加元素: " + key) and keeps its first value.
  void add(const TKey& key, TVal val) {
    if (mQueue.ContainsKey(key)) {
      Logger::err("重复添加元素: " + detail::keyText(key));
      return;
    }
    mSequence.push_back(key);
    mQueue.add(key, std::move(val));
  }
  // Puts key at place idx of the sequence and stores (or overwrites) its value, without checking
  // whether the key is queued already. Throws std::out_of_range for idx outside 0..length.
  void insert(int idx, const TKey& key, TVal val) {
    if (idx < 0 || static_cast<std::size_t>(idx) > mSequence.size()) {
      throw std::out_of_range("Failed to insert into the queue at " + std::to_string(idx) + ": index out of range.");
    }
    mSequence.insert(std::next(mSequence.begin(), idx), key);
    mQueue.reset(key, std::move(val));
  }
  TVal peek(const TKey& key) const { return mQueue.get(key); }
  // The value of the first key, or TVal{} when empty.
  TVal peek() const { return mSequence.empty() ? TVal{} : mQueue.get(mSequence.front()); }
  // Takes out the first key and returns its value, or TVal{} when empty.
  TVal get() {
    if (mSequence.empty()) return TVal{};
    const TKey key = mSequence.front();
    mSequence.pop_front();
    TVal val = mQueue.get(key);
    mQueue.remove(key);
    return val;
  }
  // Removes the first equal key and the key's value; nothing when absent.
  void remove(const TKey& key) {
    auto it = std::find(mSequence.begin(), mSequence.end(), key);
    if (it == mSequence.end()) return;
    mSequence.erase(it);
    mQueue.remove(key);
  }
  bool empty() const { return mSequence.empty(); }
  void clear() {
    mSequence.clear();
    mQueue.clear();
  }
  // Takes min(count, length) values with get and calls action with each one that is not null.
  template <class F>
  void runAction(int count, F&& action) {
    const int n = std::min<long long>(count, static_cast<long long>(mSequence.size()));
    for (int i = 0; i < n; ++i) {
      TVal val = get();
      if (!detail::isNullValue(val)) action(val);
    }
  }
  const std::list<TKey>& Container() const { return mSequence; }

 private:
  std::list<TKey> mSequence;
  Map<TKey, TVal> mQueue;
};

}  // namespace harbor
