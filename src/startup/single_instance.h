#pragma once
// The single instance of a start-up holder (LocalConfig, the downloaders): created on first use,
// dropped by the holder's test reset. A holder with a private constructor befriends its
// SingleInstance. Main thread only.

#include <memory>

namespace harbor {

template <class T>
class SingleInstance {
 public:
  static T& get() {
    auto& p = slot();
    if (!p) p.reset(new T());
    return *p;
  }
  static void drop() { slot().reset(); }

 private:
  static std::unique_ptr<T>& slot() {
    static std::unique_ptr<T> p;
    return p;
  }
};

}  // namespace harbor
