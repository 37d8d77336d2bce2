#pragma once
// IParam and the tuples OneParam to SixParam: one to six values as one poolable object, passed
// to FakeCtr and used as the data of events and callbacks. Plain data; no locking.

#include "core/i_class_cache.h"

namespace harbor {

// A poolable parameter whose doCache is a plain stored flag (false at construction).
class IParam : public IClassCache {
 public:
  bool doCache() const override { return m_doCache; }
  void doCache(bool value) override { m_doCache = value; }

 private:
  bool m_doCache = false;
};

template <class T>
class OneParam : public IParam {
 public:
  T value{};
};

template <class T1, class T2>
class TwoParam : public IParam {
 public:
  T1 value1{};
  T2 value2{};
};

template <class T1, class T2, class T3>
class ThreeParam : public IParam {
 public:
  T1 value1{};
  T2 value2{};
  T3 value3{};
};

template <class T1, class T2, class T3, class T4>
class FourParam : public IParam {
 public:
  T1 value1{};
  T2 value2{};
  T3 value3{};
  T4 value4{};
};

template <class T1, class T2, class T3, class T4, class T5>
class FiveParam : public IParam {
 public:
  T1 value1{};
  T2 value2{};
  T3 value3{};
  T4 value4{};
  T5 value5{};
};

template <class T1, class T2, class T3, class T4, class T5, class T6>
class SixParam : public IParam {
 public:
  T1 value1{};
  T2 value2{};
  T3 value3{};
  T4 value4{};
  T5 value5{};
  T6 value6{};
};

}  // namespace harbor
