#pragma once
// Password-protected zip archives through libzip, read from memory. Callable from any thread.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace harbor::engine {

class Zip {
 public:
  // Entries larger than this are refused before anything is allocated for them.
  static constexpr size_t kDefaultMaxEntry = 64u << 20;

  // Bytes of the archive's first entry, read to its real end with the CRC checked.
  // nullopt with *error for a damaged archive, a wrong password, no entry or an entry
  // larger than maxEntry.
  static std::optional<std::string> firstEntry(std::string_view archive, const std::string& password,
                                               std::string* error = nullptr,
                                               size_t maxEntry = kDefaultMaxEntry);
};

}  // namespace harbor::engine
