// Opens arbitrary bytes as a forced-update pack: the first entry of a zip protected with the
// pack password, its size capped, then the byte scrambler over it. An entry that opens is never
// larger than the cap and the scrambler keeps its length.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "platform/engine/zip.h"
#include "resources/path_util.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  constexpr size_t kCap = 1u << 20;
  const std::string_view archive(reinterpret_cast<const char*>(data), size);
  std::string error;
  auto entry = harbor::engine::Zip::firstEntry(archive, harbor::PathUtil::ByteCode, &error, kCap);
  if (!entry) {
    if (error.empty()) std::abort();  // a refusal always says why
    return 0;
  }
  if (entry->size() > kCap) std::abort();
  const size_t length = entry->size();
  harbor::PathUtil::Decode(&*entry);
  if (entry->size() != length) std::abort();
  return 0;
}
