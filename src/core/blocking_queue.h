#pragma once
// A FIFO whose every operation takes one re-entrant lock; it never blocks waiting for elements,
// despite its name. Hands received messages from the network thread to the main thread.

#include <cstddef>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <type_traits>

#include "core/null_value.h"

namespace harbor {

template <class T>
class BlockingQueue {
 public:
  void add(T value) {
    std::lock_guard lock(mSyncObj);
    mQueue.push_back(std::move(value));
  }
  // The oldest element, or T{} when empty.
  T peek() {
    std::lock_guard lock(mSyncObj);
    return mQueue.empty() ? T{} : mQueue.front();
  }
  // Drops the oldest element, if any.
  void pop() {
    std::lock_guard lock(mSyncObj);
    if (!mQueue.empty()) mQueue.pop_front();
  }
  // Takes out the oldest element, or returns T{} when empty.
  T get() {
    std::lock_guard lock(mSyncObj);
    if (mQueue.empty()) return T{};
    T value = std::move(mQueue.front());
    mQueue.pop_front();
    return value;
  }
  void clear() {
    std::lock_guard lock(mSyncObj);
    mQueue.clear();
  }
  // Takes min(count, size) elements from the front and calls action with each one that is not null.
  // The lock is held meanwhile, so producers wait; the action may use this queue again.
  template <class F>
  void runAction(int count, F&& action) {
    std::lock_guard lock(mSyncObj);
    const int n = count < static_cast<int>(mQueue.size()) ? count : static_cast<int>(mQueue.size());
    for (int i = 0; i < n; ++i) {
      T value = get();
      if (!detail::isNullValue(value)) action(value);
    }
  }
  bool empty() {
    std::lock_guard lock(mSyncObj);
    return mQueue.empty();
  }
  int size() {
    std::lock_guard lock(mSyncObj);
    return static_cast<int>(mQueue.size());
  }

 private:
  std::recursive_mutex mSyncObj;
  std::deque<T> mQueue;
};

}  // namespace harbor
