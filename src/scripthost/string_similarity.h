#pragma once
// Jaro-Winkler similarity of two texts, compared byte by byte: 1 for equal texts, 0 for texts
// with nothing in common (and when exactly one is empty). The Winkler bonus for a common prefix
// of up to 4 bytes (scale 0.1) applies when the Jaro similarity is above 0.7. Any thread.

#include <string_view>

namespace harbor::scripthost {

double jaroWinklerSimilarity(std::string_view s1, std::string_view s2);

}  // namespace harbor::scripthost
