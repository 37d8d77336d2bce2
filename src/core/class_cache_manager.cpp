#include "core/class_cache_manager.h"

#include <deque>
#include <atomic>
#include <mutex>
#include <thread>
#include <unordered_map>

#include "core/logger.h"

namespace harbor {
namespace {

inline void cpuRelax() {
#if defined(__x86_64__) || defined(__i386__)
  __builtin_ia32_pause();
#elif defined(__aarch64__) || defined(__arm__)
  asm volatile("yield");
#endif
}

// The one lock of the two tables. Its sections are a few loads and stores, so waiting spins
// briefly, then yields, rather than sleeping in the kernel.
class SpinLock {
 public:
  void lock() {
    for (int spins = 0; m_flag.exchange(true, std::memory_order_acquire); ++spins) {
      while (m_flag.load(std::memory_order_relaxed)) {
        if (++spins > 64) {
          std::this_thread::yield();
          spins = 0;
        } else {
          cpuRelax();
        }
      }
    }
  }
  void unlock() { m_flag.store(false, std::memory_order_release); }

 private:
  std::atomic<bool> m_flag{false};
};

// m_cacheMap: runtime type -> FIFO of pooled objects, oldest first. Whether an object is in the
// pool (m_checkMap) is a flag on the object itself.
struct Tables {
  SpinLock lock;
  std::unordered_map<const std::type_info*, std::deque<std::shared_ptr<IClassCache>>> m_cacheMap;

  std::deque<std::shared_ptr<IClassCache>>& fifo(const std::type_info& type) { return m_cacheMap[&type]; }
};

Tables& tables() {
  static Tables t;
  return t;
}

}  // namespace

std::shared_ptr<IClassCache> ClassCacheManager::take(const std::type_info& type) {
  Tables& t = tables();
  std::lock_guard lock(t.lock);
  auto it = t.m_cacheMap.find(&type);
  if (it == t.m_cacheMap.end() || it->second.empty()) return nullptr;
  std::shared_ptr<IClassCache> obj = std::move(it->second.front());
  it->second.pop_front();
  obj->m_pooled.store(false, std::memory_order_relaxed);
  return obj;
}

bool ClassCacheManager::giveBack(std::shared_ptr<IClassCache> obj) {
  if (!obj) {
    Logger::err("CClassCacheManager Delete的对象为空");
    return false;
  }
  // Claimed first, so a second Delete of the same object is refused while FakeDtr runs.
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
  const std::type_info& type = typeid(*obj);
  Tables& t = tables();
  std::lock_guard lock(t.lock);
  auto& fifo = t.fifo(type);
  if (static_cast<int>(fifo.size()) < kMaxPerType) {
    fifo.push_back(std::move(obj));
  } else {
    obj->m_pooled.store(false, std::memory_order_relaxed);  // not kept
  }
  return true;
}

int ClassCacheManager::pooledCount(const std::type_info& type) {
  Tables& t = tables();
  std::lock_guard lock(t.lock);
  auto it = t.m_cacheMap.find(&type);
  return it == t.m_cacheMap.end() ? 0 : static_cast<int>(it->second.size());
}

void ClassCacheManager::clear() {
  Tables& t = tables();
  std::unordered_map<const std::type_info*, std::deque<std::shared_ptr<IClassCache>>> dropped;
  {
    std::lock_guard lock(t.lock);
    dropped.swap(t.m_cacheMap);
    for (const auto& [type, fifo] : dropped) {
      for (const auto& obj : fifo) obj->m_pooled.store(false, std::memory_order_relaxed);
    }
  }
  // Destructors run outside the lock.
}

}  // namespace harbor
