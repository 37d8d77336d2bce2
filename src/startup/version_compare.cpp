#include "startup/version_compare.h"

#include <charconv>
#include <limits>
#include <optional>
#include <vector>

namespace harbor {
namespace {

bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f'; }

// A part as a 32-bit integer: optional surrounding white space and sign, decimal digits,
// nothing else; nullopt when it does not parse or does not fit.
std::optional<std::int32_t> parsePart(std::string_view part) {
  while (!part.empty() && isSpace(part.front())) part.remove_prefix(1);
  while (!part.empty() && isSpace(part.back())) part.remove_suffix(1);
  if (!part.empty() && part.front() == '+') part.remove_prefix(1);
  if (part.empty()) return std::nullopt;
  std::int32_t value = 0;
  auto [ptr, ec] = std::from_chars(part.data(), part.data() + part.size(), value);
  if (ec != std::errc() || ptr != part.data() + part.size()) return std::nullopt;
  return value;
}

// Calls f(part) for each part of a dotted text.
template <class F>
void forEachPart(std::string_view text, F&& f) {
  for (;;) {
    auto dot = text.find('.');
    f(text.substr(0, dot));
    if (dot == std::string_view::npos) return;
    text.remove_prefix(dot + 1);
  }
}

}  // namespace

int VersionCompare::CompareVersion(std::string_view v1, std::string_view v2) {
  if (v1.empty() && v2.empty()) return 0;
  if (v2.empty()) return 1;
  if (v1.empty()) return -1;
  std::vector<std::int32_t> a, b;
  forEachPart(v1, [&](std::string_view p) { a.push_back(parsePart(p).value_or(0)); });
  forEachPart(v2, [&](std::string_view p) { b.push_back(parsePart(p).value_or(0)); });
  for (size_t i = 0; i < a.size() && i < b.size(); ++i) {
    if (a[i] > b[i]) return 1;
    if (a[i] < b[i]) return -1;
  }
  return 0;
}

std::int32_t VersionCompare::ConvertToIntVersion(std::string_view ver) {
  if (ver.empty()) return 0;
  std::int64_t sum = 0;
  forEachPart(ver, [&](std::string_view p) {
    if (auto v = parsePart(p)) sum += *v;  // at most 2^31 parts of 2^31: no 64-bit overflow
  });
  if (sum > std::numeric_limits<std::int32_t>::max()) return std::numeric_limits<std::int32_t>::max();
  if (sum < std::numeric_limits<std::int32_t>::min()) return std::numeric_limits<std::int32_t>::min();
  return static_cast<std::int32_t>(sum);
}

}  // namespace harbor
