#pragma once
// UrlEntry: an address and its weight, as the server-list scripts hand them around. Plain value.

#include <cstdint>
#include <string>

namespace harbor {

struct UrlEntry {
  UrlEntry() = default;
  UrlEntry(std::string url_, std::int32_t random_) : url(std::move(url_)), random(random_) {}

  std::string url;
  std::int32_t random = 0;
};

}  // namespace harbor
