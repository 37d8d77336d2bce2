#include "core/class_cache_manager.h"

#include <mutex>
#include <thread>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "core/logger.h"

namespace harbor {

// The slots by type, for pooledCount, clear and a Delete through a base-class reference. New
// and Delete of the exact type reach their slot without it.
struct ClassCacheManager::Registry {
  std::mutex lock;
  std::unordered_map<std::type_index, std::unique_ptr<Slot>> slots;

  Slot* find(const std::type_info& type) {
    std::lock_guard guard(lock);
    auto it = slots.find(type);
    return it == slots.end() ? nullptr : it->second.get();
  }
};

// Never destroyed, so a Delete from another static's destructor at exit still finds its slot.
ClassCacheManager::Registry& ClassCacheManager::registry() {
  static Registry& r = *new Registry;
  return r;
}

namespace {

inline void cpuRelax() {
#if defined(__x86_64__) || defined(__i386__)
  __builtin_ia32_pause();
#elif defined(__aarch64__) || defined(__arm__)
  asm volatile("yield");
#endif
}

}  // namespace

void ClassCacheManager::Slot::lock() const {
  // A failed attempt backs off for twice as long each time, so the holder keeps the line for a
  // run of sections rather than handing it over on every one; after a long wait it yields, in
  // case the holder was preempted.
  for (int backoff = 32; m_locked.exchange(true, std::memory_order_acquire);) {
    for (int i = 0; i < backoff; ++i) cpuRelax();
    while (m_locked.load(std::memory_order_relaxed)) {
      if (backoff < 4096) {
        backoff *= 2;
        for (int i = 0; i < backoff; ++i) cpuRelax();
      } else {
        std::this_thread::yield();
      }
    }
  }
}

bool ClassCacheManager::Slot::push(std::shared_ptr<IClassCache>& obj) {
  lock();
  const bool room = m_count < m_ring.size();
  if (room) {
    m_ring[(m_head + m_count) % m_ring.size()] = std::move(obj);
    ++m_count;
  }
  unlock();
  return room;
}

std::shared_ptr<IClassCache> ClassCacheManager::Slot::pop() {
  lock();
  std::shared_ptr<IClassCache> obj;
  if (m_count > 0) {
    obj = std::move(m_ring[m_head]);
    m_head = (m_head + 1) % m_ring.size();
    --m_count;
  }
  unlock();
  // Out of the ring now; the mark (on the object's own line, likely in another core's cache)
  // is cleared outside the section.
  if (obj) obj->m_pooled.store(false, std::memory_order_relaxed);
  return obj;
}

int ClassCacheManager::Slot::size() const {
  lock();
  const int n = static_cast<int>(m_count);
  unlock();
  return n;
}

ClassCacheManager::Slot& ClassCacheManager::slotFor(const std::type_info& type) {
  auto& r = registry();
  std::lock_guard guard(r.lock);
  auto& slot = r.slots[type];
  if (!slot) slot = std::make_unique<Slot>();
  return *slot;
}

bool ClassCacheManager::claimAndClear(IClassCache* obj) {
  if (!obj) {
    Logger::err("CClassCacheManager Delete的对象为空");
    return false;
  }
  if (obj->m_pooled.exchange(true, std::memory_order_acq_rel)) {
    Logger::err("CClassCacheManager Delete 对象重复缓存");
    return false;
  }
  try {
    obj->FakeDtr();
  } catch (...) {
    obj->m_pooled.store(false, std::memory_order_relaxed);  // not kept; a later Delete may try again
    throw;
  }
  return true;
}

int ClassCacheManager::pooledCount(const std::type_info& type) {
  Slot* slot = registry().find(type);
  return slot ? slot->size() : 0;
}

void ClassCacheManager::clear() {
  std::vector<Slot*> slots;
  {
    auto& r = registry();
    std::lock_guard guard(r.lock);
    for (auto& [type, slot] : r.slots) slots.push_back(slot.get());
  }
  // Destructors run outside the registry's lock.
  for (Slot* slot : slots) {
    while (slot->pop()) {
    }
  }
}

}  // namespace harbor
