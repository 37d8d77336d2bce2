#pragma once
// What the SDK glue components share: static calls on a script type by name for their result
// handlers, and reading the scripts' JSON texts. Main thread only.

#include <initializer_list>
#include <optional>
#include <string>

#include "platform/engine/json_tree.h"
#include "platform/script/value.h"

namespace harbor::sdk {

// Calls type.method(args) through the bound script domain; without one, one warning line and
// the call is dropped.
void callScriptType(const char* type, const char* method, std::initializer_list<script::Value> args);

// A text that may hold no value, as the scripts see it (none -> nil).
inline script::Value scriptText(const std::optional<std::string>& t) { return t ? script::Value(*t) : script::Value(); }

// The scripts' JSON text as an object; throws std::invalid_argument (naming `who`) otherwise.
engine::JsonNode parseScriptObject(const std::string& json, const char* who);
// A member as text: none when missing or null, scalars (numbers too) as their literal text.
std::optional<std::string> jsonMember(const engine::JsonNode& object, std::string_view key);

}  // namespace harbor::sdk
