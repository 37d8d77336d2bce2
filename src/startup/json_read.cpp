#include "startup/json_read.h"

namespace harbor::json_read {

std::int32_t Int(const engine::JsonNode& doc, std::string_view key) {
  const engine::JsonNode& v = doc.get(key);
  if (v.kind() != engine::JsonNode::Kind::Number && v.kind() != engine::JsonNode::Kind::String) return 0;
  return v.asInt();  // clamps; a text that is no number reads 0
}

bool Bool(const engine::JsonNode& doc, std::string_view key) {
  const engine::JsonNode& v = doc.get(key);
  if (v.kind() == engine::JsonNode::Kind::Bool) return v.text() == "true";
  if (v.kind() != engine::JsonNode::Kind::String || v.text().size() != 4) return false;
  const std::string& t = v.text();
  auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
  return lower(t[0]) == 't' && lower(t[1]) == 'r' && lower(t[2]) == 'u' && lower(t[3]) == 'e';
}

bool FlagOrWebPage(const engine::JsonNode& doc, std::string_view key) {
  return Bool(doc, key) || Text(doc, key).rfind("http", 0) == 0;
}

std::string Text(const engine::JsonNode& doc, std::string_view key) {
  const engine::JsonNode& v = doc.get(key);
  return v.isScalar() ? v.text() : std::string();
}

engine::JsonNode Parse(std::string_view text) {
  try {
    auto doc = engine::JsonNode::parse(text);
    return doc ? std::move(*doc) : engine::JsonNode();
  } catch (const std::exception&) {
    return engine::JsonNode();
  }
}

}  // namespace harbor::json_read
