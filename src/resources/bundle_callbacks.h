#pragma once
// Completion callbacks of bundle requests, combined per bundle. Main thread only.

#include <functional>
#include <memory>
#include <type_traits>
#include <string>
#include <vector>

#include "platform/engine/bundle.h"

namespace harbor {

using BundlePtr = std::shared_ptr<engine::Bundle>;
using BundleCallback = std::function<void(const std::string& name, BundlePtr bundle)>;

// Several callbacks called in order as one. An entry may be empty (a request without a
// callback); such entries are skipped.
class BundleCallbacks {
 public:
  BundleCallbacks() = default;
  BundleCallbacks(BundleCallback cb) { add(std::move(cb)); }
  template <class F>
    requires(std::is_constructible_v<BundleCallback, F> && !std::is_same_v<std::decay_t<F>, BundleCallback> &&
             !std::is_same_v<std::decay_t<F>, BundleCallbacks>)
  BundleCallbacks(F f) {
    add(BundleCallback(std::move(f)));
  }

  void add(BundleCallback cb) { m_list.push_back(std::move(cb)); }
  void append(BundleCallbacks other);
  void prepend(BundleCallback cb) { m_list.insert(m_list.begin(), std::move(cb)); }
  // True when no entry holds a function.
  bool empty() const;
  size_t size() const { return m_list.size(); }

  // Calls each callback; an exception is logged through Debuger::Err (message, "\n", trace)
  // and the remaining callbacks still run.
  void operator()(const std::string& name, const BundlePtr& bundle) const;

 private:
  std::vector<BundleCallback> m_list;
};

// Runs fn, logging an exception it throws through Debuger::Err as message, "\n", trace.
void CallGuarded(const std::function<void()>& fn);

}  // namespace harbor
