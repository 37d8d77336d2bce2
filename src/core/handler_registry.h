#pragma once
// The static list of worker handlers that StopAll stops, one per handler kind. Any thread: every
// access takes the list's lock, which is never held while a handler stops.

#include <algorithm>
#include <memory>
#include <mutex>
#include <vector>

namespace harbor {

template <class Core>
class HandlerRegistry {
 public:
  static void add(const std::shared_ptr<Core>& core) {
    std::lock_guard guard(lock());
    auto& l = list();
    if (std::find(l.begin(), l.end(), core) == l.end()) l.push_back(core);
  }

  static void remove(const Core* core) {
    std::lock_guard guard(lock());
    std::erase_if(list(), [core](const auto& c) { return c.get() == core; });
  }

  // Empties the list and hands over what it held.
  static std::vector<std::shared_ptr<Core>> takeAll() {
    std::vector<std::shared_ptr<Core>> out;
    std::lock_guard guard(lock());
    out.swap(list());
    return out;
  }

 private:
  static std::mutex& lock() {
    static std::mutex m;
    return m;
  }
  static std::vector<std::shared_ptr<Core>>& list() {
    static std::vector<std::shared_ptr<Core>> l;
    return l;
  }
};

}  // namespace harbor
