// Reads arbitrary bytes as the web cache index. Only accepted names are taken, each listed once
// in the order, and reading the same text again over the result changes nothing.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "resources/safe_name.h"
#include "resources/www_cache_index.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  auto plainFile = [](const std::string& n) { return n.find('/') == std::string::npos && harbor::SafeName::IsValid(n); };
  std::map<std::string, std::string> versions;
  std::vector<std::string> order;
  if (!harbor::ParseCacheIndex(text, plainFile, versions, order)) {
    if (!versions.empty() || !order.empty()) std::abort();
    return 0;
  }
  if (order.size() != versions.size()) std::abort();
  for (const std::string& n : order) {
    if (!versions.count(n) || !plainFile(n)) std::abort();
  }
  const auto before = versions;
  const auto orderBefore = order;
  harbor::ParseCacheIndex(text, plainFile, versions, order);
  if (versions != before || order != orderBefore) std::abort();
  return 0;
}
