// Parses arbitrary bytes as JSON text; whatever parses must write back to text that parses to
// the same tree and writes the same text again.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "platform/engine/json_tree.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using harbor::engine::JsonNode;
  std::string error;
  auto tree = JsonNode::parse(std::string_view(reinterpret_cast<const char*>(data), size), &error);
  if (!tree) {
    if (error.empty()) std::abort();  // a refusal always says why
    return 0;
  }
  const std::string text = tree->dump();
  auto again = JsonNode::parse(text);
  if (!again || !(*again == *tree) || again->dump() != text) std::abort();
  return 0;
}
