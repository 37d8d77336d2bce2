#pragma once
// A pool of reusable records per record type, refilled in batches when empty, so that steady
// use allocates nothing. Main thread only: no locks.
//
// The pool owns every record it made, for the life of the process; create lends one out and
// recycle takes it back. A record made by a caller (IsCached false) is reset by recycle but
// stays the caller's.

#include <concepts>
#include <memory>
#include <vector>

namespace harbor {

// The pooled-object interface.
class FactoryObj {
 public:
  virtual ~FactoryObj() = default;
  virtual bool IsCached() const = 0;
  virtual void IsCached(bool value) = 0;
  // Back to the free state.
  virtual void recycle() = 0;
};

template <class T>
  requires std::derived_from<T, FactoryObj> && std::default_initializable<T>
class ObjectFactory {
 public:
  static constexpr int DefaultSize = 10;

  // Makes size new pooled records and puts them on the free stack.
  static void initialize(int size) {
    State& s = state();
    s.owned.reserve(s.owned.size() + static_cast<std::size_t>(size > 0 ? size : 0));
    s.mFreeList.reserve(s.mFreeList.size() + static_cast<std::size_t>(size > 0 ? size : 0));
    for (int i = 0; i < size; ++i) {
      auto record = std::make_unique<T>();
      record->IsCached(true);
      s.mFreeList.push_back(record.get());
      s.owned.push_back(std::move(record));
    }
  }

  // A free record (a batch of DefaultSize is made when none is left).
  static T* create() {
    State& s = state();
    if (s.mFreeList.empty()) initialize(DefaultSize);
    T* record = s.mFreeList.back();
    s.mFreeList.pop_back();
    record->IsCached(true);
    return record;
  }

  // Resets obj; keeps it only if it belongs to the pool.
  static void recycle(T* obj) {
    if (!obj) return;
    const bool cached = obj->IsCached();
    obj->recycle();
    if (cached) state().mFreeList.push_back(obj);
  }

  static int freeCount() { return static_cast<int>(state().mFreeList.size()); }

 private:
  struct State {
    std::vector<T*> mFreeList;               // free records, top at the back
    std::vector<std::unique_ptr<T>> owned;  // every record the pool made
  };
  static State& state() {
    static State s;
    return s;
  }
};

}  // namespace harbor
