#include "scripthost/string_similarity.h"

#include <algorithm>
#include <vector>

namespace harbor::scripthost {

double jaroWinklerSimilarity(std::string_view s1, std::string_view s2) {
  if (s1 == s2) return 1.0;
  if (s1.empty() || s2.empty()) return 0.0;
  if (s1.size() > s2.size()) std::swap(s1, s2);  // s1 the shorter
  const size_t window = std::max<size_t>(s2.size() / 2, 1) - 1;
  std::vector<bool> used1(s1.size()), used2(s2.size());
  size_t matches = 0;
  for (size_t i = 0; i < s1.size(); ++i) {
    size_t from = i > window ? i - window : 0;
    size_t to = std::min(s2.size(), i + window + 1);
    for (size_t j = from; j < to; ++j) {
      if (!used2[j] && s1[i] == s2[j]) {
        used1[i] = used2[j] = true;
        ++matches;
        break;
      }
    }
  }
  if (matches == 0) return 0.0;
  size_t transpositions = 0;
  for (size_t i = 0, j = 0; i < s1.size(); ++i) {
    if (!used1[i]) continue;
    while (!used2[j]) ++j;
    if (s1[i] != s2[j]) ++transpositions;
    ++j;
  }
  const double m = static_cast<double>(matches);
  const double jaro = (m / s1.size() + m / s2.size() + (m - transpositions / 2.0) / m) / 3.0;
  if (jaro <= 0.7) return jaro;
  size_t prefix = 0;
  while (prefix < 4 && prefix < s1.size() && s1[prefix] == s2[prefix]) ++prefix;
  return jaro + 0.1 * static_cast<double>(prefix) * (1.0 - jaro);
}

}  // namespace harbor::scripthost
