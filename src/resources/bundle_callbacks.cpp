#include "resources/bundle_callbacks.h"

#include <exception>

#include "core/debuger.h"
#include "platform/engine/traced_error.h"

namespace harbor {

void BundleCallbacks::append(BundleCallbacks other) {
  for (auto& cb : other.m_list) m_list.push_back(std::move(cb));
}

bool BundleCallbacks::empty() const {
  for (const auto& cb : m_list) {
    if (cb) return false;
  }
  return true;
}

void BundleCallbacks::operator()(const std::string& name, const BundlePtr& bundle) const {
  for (const auto& cb : m_list) {
    if (cb) CallGuarded([&] { cb(name, bundle); });
  }
}

void CallGuarded(const std::function<void()>& fn) {
  try {
    fn();
  } catch (...) {
    Debuger::Err(engine::describeCurrentException());
  }
}

}  // namespace harbor
