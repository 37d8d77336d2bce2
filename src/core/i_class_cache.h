#pragma once
// Base of every type pooled by ClassCacheManager. FakeCtr and FakeDtr stand in for construction
// and destruction when an object is reused. The hooks run on the thread calling New or Delete.
// FakeCtr and FakeDtr are the names the scripts' pooled types override; they are kept as spelt.

#include <atomic>
#include <memory>
#include <string>

namespace harbor {

class IParam;

class IClassCache {
 public:
  IClassCache() = default;
  // A copy is a different object: it is not in the pool.
  IClassCache(const IClassCache&) {}
  IClassCache& operator=(const IClassCache&) { return *this; }
  virtual ~IClassCache() = default;

  // Whether the object asks to be kept; the base neither keeps nor lets it be changed.
  virtual bool doCache() const { return false; }
  // Not allowed in the base: warns with the type's name followed by "doCache do not allow modify".
  virtual void doCache(bool value);

  // Called by New as the object is handed out.
  virtual void FakeCtr(const std::shared_ptr<IParam>& param) { (void)param; }
  // Called by Delete as the object is given back: drop references here.
  virtual void FakeDtr() {}

  // The type's full name, for diagnostics. Script-backed types name their script class.
  virtual std::string cacheTypeName() const;

 private:
  friend class ClassCacheManager;
  // In the pool, or on its way in (set by Delete before FakeDtr, cleared when New takes it).
  std::atomic<bool> m_pooled{false};
};

}  // namespace harbor
