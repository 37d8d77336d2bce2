#pragma once
// The per-type pool of reusable objects: New hands out a pooled object of the exact type (or a
// new one), Delete gives one back. At most 50 objects are kept a type, oldest handed out first.
// Any thread: each type has its own FIFO under its own short lock, reached from New and Delete
// through a per-type static slot (no table lookup); FakeCtr and FakeDtr run outside the lock.
//
// An object given back has run its FakeDtr before New can see it, so a racing New never hands
// out an object that is still being cleared.

#include <array>
#include <atomic>
#include <concepts>
#include <cstdint>
#include <memory>
#include <typeinfo>

#include "core/i_class_cache.h"
#include "core/params.h"

namespace harbor {

class ClassCacheManager {
 public:
  static constexpr int kMaxPerType = 50;

  template <class T>
    requires std::derived_from<T, IClassCache> && std::default_initializable<T>
  static std::shared_ptr<T> New(const std::shared_ptr<IParam>& param = nullptr) {
    std::shared_ptr<IClassCache> pooled = slotOf<T>().pop();
    std::shared_ptr<T> obj = pooled ? std::static_pointer_cast<T>(std::move(pooled)) : std::make_shared<T>();
    obj->FakeCtr(param);
    return obj;
  }

  // New (param), then writes doCache on the result.
  template <class T>
    requires std::derived_from<T, IClassCache> && std::default_initializable<T>
  static std::shared_ptr<T> New(bool doCache, const std::shared_ptr<IParam>& param) {
    std::shared_ptr<T> obj = New<T>(param);
    obj->doCache(doCache);
    return obj;
  }

  // Gives obj back and sets the caller's reference to null. Null, or an object already in the
  // pool, is reported and changes nothing. An exception from FakeDtr propagates; the object is
  // then not kept and the caller's reference stays. The pool is that of the object's runtime
  // type.
  template <class T>
    requires std::derived_from<T, IClassCache>
  static void Delete(std::shared_ptr<T>& obj) {
    if (!claimAndClear(obj.get())) return;
    const std::type_info& type = typeid(*obj);
    Slot& slot = type == typeid(T) ? slotOf<T>() : slotFor(type);
    std::shared_ptr<IClassCache> given = std::move(obj);
    if (!slot.push(given)) given->m_pooled.store(false, std::memory_order_relaxed);  // full: dropped here
  }

  // Objects of the type now in the pool.
  static int pooledCount(const std::type_info& type);
  // Drops every pooled object (tests, shutdown).
  static void clear();

 private:
  // The FIFO of one type: a ring of kMaxPerType under a spin lock held for a few loads and
  // stores, never while a hook runs and never around an allocation.
  class alignas(64) Slot {
   public:
    // Queues obj unless the ring is full; obj is moved from only when queued.
    bool push(std::shared_ptr<IClassCache>& obj);
    // The oldest object, or null. Clears its in-pool mark.
    std::shared_ptr<IClassCache> pop();
    int size() const;

   private:
    void lock() const;
    void unlock() const { m_locked.store(false, std::memory_order_release); }

    // On a line of its own, so waiters reading it do not pull the ring's line from the holder.
    alignas(64) mutable std::atomic<bool> m_locked{false};
    alignas(64) uint32_t m_head = 0;  // ring index of the oldest
    uint32_t m_count = 0;
    std::array<std::shared_ptr<IClassCache>, kMaxPerType> m_ring;
  };

  struct Registry;
  static Registry& registry();

  // The slot of a type, made on first use and kept for the life of the program.
  static Slot& slotFor(const std::type_info& type);
  template <class T>
  static Slot& slotOf() {
    static Slot& slot = slotFor(typeid(T));
    return slot;
  }

  // Marks obj as in the pool, so a second Delete is refused from here on, then runs its FakeDtr.
  // False (and reported) for null or an object already there. When FakeDtr throws, the mark is
  // taken back and the exception propagates.
  static bool claimAndClear(IClassCache* obj);
};

}  // namespace harbor
