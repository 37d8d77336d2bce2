#pragma once
// The script pack format: one Lua text chunk returning { modules = { [name] = source, ... } }.
// Each source is kept byte for byte in a long string; Domain::loadPack compiles every module as
// text under its own chunk name ("@ui.login.lua") and requires them in name order. Any thread.

#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace harbor::script {

// "ui/login.lua" -> "ui.login"; nullopt for a file that is not a Lua module or whose path has an
// empty, "." or ".." segment or a character outside [A-Za-z0-9_-].
std::optional<std::string> moduleNameOf(std::string_view relativePath);

// The pack text for `modules` (name -> source). Throws std::invalid_argument for a module name
// that is not dotted [A-Za-z0-9_-] segments, or for a source that is a binary chunk.
std::string buildScriptPack(const std::map<std::string, std::string>& modules);

}  // namespace harbor::script
