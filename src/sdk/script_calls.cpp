/*
 * Gives the SDK components one way to call script types by name and one way to read script JSON,
 * where a bad text throws and an absent member gives no value.
 */
#include "sdk/script_calls.h"

#include <span>
#include <stdexcept>

#include "platform/engine/console_log.h"
#include "scripthost/il_script_binder.h"

namespace harbor::sdk {

void callScriptType(const char* type, const char* method, std::initializer_list<script::Value> args) {
  if (!scripthost::ILScriptBinder::myAppDomain()) {
    engine::ConsoleLog::warning(std::string("no script domain yet: ") + type + "." + method + " dropped");
    return;
  }
  // The span borrows the caller's argument list, which lives only until the call returns.
  scripthost::ILScriptBinder::InvokeStatic(type, method, std::span<const script::Value>(args.begin(), args.size()));
}

engine::JsonNode parseScriptObject(const std::string& json, const char* who) {
  std::optional<engine::JsonNode> tree = engine::JsonNode::parse(json);
  // Malformed JSON and valid JSON of another kind, such as an array, raise the same exception.
  if (!tree || !tree->isObject()) throw std::invalid_argument(std::string(who) + ": the JSON text is not an object");
  return *tree;
}

std::optional<std::string> jsonMember(const engine::JsonNode& object, std::string_view key) {
  const engine::JsonNode* node = object.find(key);
  if (!node || node->isNull()) return std::nullopt;
  if (node->isScalar()) return node->text();
  // Nested objects and arrays come back as JSON text.
  return node->dump();
}

}  // namespace harbor::sdk
