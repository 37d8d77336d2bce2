// Reads arbitrary bytes as a scene-object template (JSON text, then the node reader); a template
// that reads must write back to JSON that reads to the same template.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "platform/engine/bundle_asset.h"
#include "platform/engine/json_tree.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using harbor::engine::JsonNode;
  using harbor::engine::TemplateNode;
  auto json = JsonNode::parse(std::string_view(reinterpret_cast<const char*>(data), size));
  if (!json) return 0;
  TemplateNode root;
  std::string error;
  if (!TemplateNode::FromJson(*json, root, &error)) return 0;
  const std::string written = root.ToJson().dump();
  auto reread = JsonNode::parse(written);
  TemplateNode again;
  if (!reread || !TemplateNode::FromJson(*reread, again, &error) || again.ToJson().dump() != written) std::abort();
  return 0;
}
