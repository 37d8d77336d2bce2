#pragma once
// What worker and loop handlers share: the static list that StopAll stops, one per handler kind
// (any thread; the list's lock is never held while a handler stops), and the end of their thread.

#include <algorithm>
#include <memory>
#include <mutex>
#include <thread>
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
  // Never destroyed: handlers owned by other statics (managers, connections) leave the list
  // from their destructors during the static teardown at exit, in any order.
  static std::mutex& lock() {
    static auto* m = new std::mutex;
    return *m;
  }
  static std::vector<std::shared_ptr<Core>>& list() {
    static auto* l = new std::vector<std::shared_ptr<Core>>;
    return *l;
  }
};

// Ends a handler's thread when the handler goes: joins it, or, when the handler is destroyed from
// one of its own jobs, detaches it (the thread holds its state alive and ends by itself).
inline void releaseWorkerThread(std::thread& thread) {
  if (!thread.joinable()) return;
  if (thread.get_id() == std::this_thread::get_id()) thread.detach();
  else thread.join();
}

}  // namespace harbor
