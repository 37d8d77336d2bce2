/*
 * Supplies the pool base's refusing setter and the readable type name that its warning starts
 * with.
 */
#include "core/i_class_cache.h"

#include <cxxabi.h>

#include <cstdlib>
#include <typeinfo>

#include "core/logger.h"

namespace harbor {

void IClassCache::doCache(bool value) {
  (void)value;
  Logger::wrn(cacheTypeName() + "doCache do not allow modify");
}

std::string IClassCache::cacheTypeName() const {
  const char* mangled = typeid(*this).name();
  int status = 0;
  char* demangled = abi::__cxa_demangle(mangled, nullptr, nullptr, &status);
  // A failed demangle leaves the raw name standing; free accepts null.
  std::string name = status == 0 && demangled ? demangled : mangled;
  std::free(demangled);
  return name;
}

}  // namespace harbor
