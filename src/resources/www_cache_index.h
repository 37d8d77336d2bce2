#pragma once
// Reading the web loader's cache index ("98.98"): a JSON array of {"name": file, "ver": version}
// records. Pure; callable from any thread.

#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace harbor {

// Adds the index's records to versions, appending names not yet there to order (a later record
// of a name replaces its version and keeps its place). A record that is not an object with a
// text "name" and a text "ver" is skipped; a name that acceptName refuses is skipped with the
// store's unsafe-name line. False, with nothing added, when text is not a JSON array.
bool ParseCacheIndex(std::string_view text, const std::function<bool(const std::string&)>& acceptName,
                     std::map<std::string, std::string>& versions, std::vector<std::string>& order);

}  // namespace harbor
