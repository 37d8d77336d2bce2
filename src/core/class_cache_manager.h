#pragma once
// The per-type pool of reusable objects: New hands out a pooled object of the exact type (or a
// new one), Delete gives one back. At most 50 objects are kept a type. Any thread: the two tables
// are guarded by one lock, never held while FakeCtr or FakeDtr run.
//
// An object given back has run its FakeDtr before New can see it, so a racing New never hands
// out an object that is still being cleared.

#include <concepts>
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
    std::shared_ptr<IClassCache> pooled = take(typeid(T));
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
  // then not kept and the caller's reference stays.
  template <class T>
    requires std::derived_from<T, IClassCache>
  static void Delete(std::shared_ptr<T>& obj) {
    if (giveBack(obj)) obj.reset();
  }

  // Objects of the type now in the pool.
  static int pooledCount(const std::type_info& type);
  // Drops every pooled object (tests, shutdown).
  static void clear();

 private:
  static std::shared_ptr<IClassCache> take(const std::type_info& type);
  // False when nothing was given back (null or already pooled).
  static bool giveBack(std::shared_ptr<IClassCache> obj);
};

}  // namespace harbor
