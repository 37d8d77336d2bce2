// Reads arbitrary bytes as a stored tree; whatever parses must write back to bytes that parse to
// the same tree.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "platform/engine/stored_tree.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using harbor::engine::StoredTree;
  auto tree = StoredTree::decode(std::string_view(reinterpret_cast<const char*>(data), size));
  if (!tree) return 0;
  auto again = StoredTree::decode(StoredTree::encode(*tree));
  if (!again || !(StoredTree::encode(*again) == StoredTree::encode(*tree))) std::abort();
  return 0;
}
