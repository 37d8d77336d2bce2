/*
 * Offers the engine's JSON tree to scripts as a value class. Scripts get a node from Parse or a
 * builder, walk it with Get and At, and turn it back into text with ToString. With and Add leave
 * their node as it was and return a changed copy, so a script has to keep the result.
 */
#include "scripthost/platform_bindings.h"

#include <charconv>
#include <cmath>
#include <optional>
#include <stdexcept>
#include <tuple>
#include <string>
#include <vector>

#include "platform/engine/json_tree.h"
#include "platform/script/binding.h"

namespace harbor::scripthost {

// JSON trees as immutable values: reading gives copies of the children, building gives new trees.
void bindJson(script::Domain& domain) {
  using engine::JsonNode;
  script::bindValue<JsonNode>(domain, "engine.JsonNode")
      // nil and the reason for text that is not JSON.
      .staticMethod("Parse",
                    [](std::string text) -> std::tuple<std::optional<JsonNode>, std::optional<std::string>> {
                      // Malformed text is an ordinary result here, not a script error: the pair
                      // carries either the tree or the message, with the other half empty.
                      std::string error;
                      std::optional<JsonNode> node = JsonNode::parse(text, &error);
                      if (!node) return {std::nullopt, error};
                      return {std::move(node), std::nullopt};
                    },
                    {"text"})
      .staticMethod("Object", [] { return JsonNode::object(); })
      .staticMethod("Array", [] { return JsonNode::array(); })
      .staticMethod("Of", [](std::string text) { return JsonNode(std::move(text)); }, {"value"})
      .staticMethod("Of", [](bool value) { return JsonNode(value); }, {"value"})
      .staticMethod("Of", [](long long value) { return JsonNode(value); }, {"value"})
      .staticMethod("Of", [](double value) {
        if (!std::isfinite(value)) throw std::invalid_argument("JSON has no literal for " + std::to_string(value));
        char buffer[32];
        // to_chars writes the shortest text that reads back as the same double, so 0.1 stays 0.1
        // and 3.0 becomes 3. It adds no terminator, hence the explicit end; the longest such text
        // has 24 characters and fits the buffer.
        auto end = std::to_chars(buffer, buffer + sizeof buffer, value).ptr;
        return JsonNode::number(std::string(buffer, end));
      }, {"value"})
      .property("IsNull", [](const JsonNode& n) { return n.isNull(); })
      .property("IsObject", [](const JsonNode& n) { return n.isObject(); })
      .property("IsArray", [](const JsonNode& n) { return n.isArray(); })
      .property("Count", [](const JsonNode& n) { return static_cast<int>(n.size()); })
      .property("Keys", [](const JsonNode& n) { return n.keys(); })
      .method("HasKey", [](const JsonNode& n, std::string key) { return n.contains(key); }, {"key"})
      .method("Get", [](const JsonNode& n, std::string key) -> std::optional<JsonNode> {
        const JsonNode* child = n.find(key);
        return child ? std::optional<JsonNode>(*child) : std::nullopt;
      }, {"key"})
      // Lua indices: 1 is the first element.
      .method("At", [](const JsonNode& n, int index) -> std::optional<JsonNode> {
        // The lower bound is tested before 1 is subtracted, since index 0 would wrap around to a
        // huge offset. With three children At(3) reads offset 2, while At(0) and At(4) give nil.
        if (index < 1 || static_cast<size_t>(index) > n.children().size()) return std::nullopt;
        return n.children()[static_cast<size_t>(index) - 1];
      }, {"index"})
      .method("With", [](const JsonNode& n, std::string key, JsonNode value) {
        // Each change copies the whole tree. To alter a nested value, call With on the child
        // first, then With on the parent, passing the new child.
        JsonNode copy = n;
        copy.set(key, std::move(value));
        return copy;
      }, {"key", "value"})
      .method("Add", [](const JsonNode& n, JsonNode value) {
        JsonNode copy = n;
        copy.add(std::move(value));
        return copy;
      }, {"value"})
      .method("AsString", &JsonNode::asString)
      .method("AsInt", &JsonNode::asInt)
      .method("AsLong", [](const JsonNode& n) { return static_cast<std::int64_t>(n.asLong()); })
      .method("AsDouble", &JsonNode::asDouble)
      .method("AsBool", &JsonNode::asBool)
      .method("ToString", &JsonNode::dump)
      .metamethod("__tostring", [](const JsonNode& n) { return n.dump(); })
      .metamethod("__eq", [](const JsonNode& a, const JsonNode& b) { return a == b; });
}

}  // namespace harbor::scripthost
