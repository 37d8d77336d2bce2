#pragma once
// Reading members of fetched documents: a missing or mistyped member reads 0, false or "",
// nothing overflows or throws. Any thread; pure functions.

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/engine/json_tree.h"

namespace harbor::json_read {

// A number or numeric text, clamped to the 32-bit range; anything else 0.
std::int32_t Int(const engine::JsonNode& doc, std::string_view key);
// A JSON boolean, or the text "true" in any case; anything else false.
bool Bool(const engine::JsonNode& doc, std::string_view key);
// Bool, or a text beginning with "http" (a web page to open instead).
bool FlagOrWebPage(const engine::JsonNode& doc, std::string_view key);
// A scalar's text; objects, arrays and missing members "".
std::string Text(const engine::JsonNode& doc, std::string_view key);
// Parses text; null (never an exception) when it does not parse.
engine::JsonNode Parse(std::string_view text);

}  // namespace harbor::json_read
