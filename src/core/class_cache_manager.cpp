#include "core/class_cache_manager.h"

#include <deque>
#include <mutex>
#include <unordered_map>
#include <unordered_set>

#include "core/logger.h"

namespace harbor {
namespace {

struct Tables {
  std::mutex lock;
  // m_cacheMap: runtime type -> FIFO of pooled objects, oldest first.
  std::unordered_map<std::type_index, std::deque<std::shared_ptr<IClassCache>>> m_cacheMap;
  // m_checkMap: objects in the pool, and objects between the two halves of a Delete.
  std::unordered_set<const IClassCache*> m_checkMap;
};

Tables& tables() {
  static Tables t;
  return t;
}

}  // namespace

std::shared_ptr<IClassCache> ClassCacheManager::take(const std::type_index& type) {
  Tables& t = tables();
  std::lock_guard lock(t.lock);
  auto it = t.m_cacheMap.find(type);
  if (it == t.m_cacheMap.end() || it->second.empty()) return nullptr;
  std::shared_ptr<IClassCache> obj = std::move(it->second.front());
  it->second.pop_front();
  t.m_checkMap.erase(obj.get());
  return obj;
}

bool ClassCacheManager::giveBack(std::shared_ptr<IClassCache> obj) {
  if (!obj) {
    Logger::err("CClassCacheManager Delete的对象为空");
    return false;
  }
  Tables& t = tables();
  {
    std::lock_guard lock(t.lock);
    // Claimed here so a second Delete of the same object is refused while FakeDtr runs.
    if (!t.m_checkMap.insert(obj.get()).second) {
      Logger::err("CClassCacheManager Delete 对象重复缓存");
      return false;
    }
  }
  obj->FakeDtr();
  std::lock_guard lock(t.lock);
  auto& fifo = t.m_cacheMap[std::type_index(typeid(*obj))];
  if (static_cast<int>(fifo.size()) < kMaxPerType) {
    fifo.push_back(std::move(obj));
  } else {
    t.m_checkMap.erase(obj.get());  // not kept
  }
  return true;
}

int ClassCacheManager::pooledCount(const std::type_info& type) {
  Tables& t = tables();
  std::lock_guard lock(t.lock);
  auto it = t.m_cacheMap.find(std::type_index(type));
  return it == t.m_cacheMap.end() ? 0 : static_cast<int>(it->second.size());
}

void ClassCacheManager::clear() {
  Tables& t = tables();
  std::unordered_map<std::type_index, std::deque<std::shared_ptr<IClassCache>>> dropped;
  {
    std::lock_guard lock(t.lock);
    dropped.swap(t.m_cacheMap);
    for (const auto& [type, fifo] : dropped) {
      for (const auto& obj : fifo) t.m_checkMap.erase(obj.get());
    }
  }
  // Destructors run outside the lock.
}

}  // namespace harbor
