#include "platform/script/script_pack.h"

#include <stdexcept>

#include <lua.hpp>

namespace harbor::script {

namespace {

bool validSegment(std::string_view segment) {
  if (segment.empty() || segment == "." || segment == "..") return false;
  for (char c : segment) {
    bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-';
    if (!ok) return false;
  }
  return true;
}

bool validModuleName(std::string_view name) {
  size_t start = 0;
  while (true) {
    size_t dot = name.find('.', start);
    if (!validSegment(name.substr(start, dot == std::string_view::npos ? std::string_view::npos : dot - start)))
      return false;
    if (dot == std::string_view::npos) return true;
    start = dot + 1;
  }
}

}  // namespace

std::optional<std::string> moduleNameOf(std::string_view path) {
  constexpr std::string_view kSuffix = ".lua";
  if (!path.ends_with(kSuffix)) return std::nullopt;
  path.remove_suffix(kSuffix.size());
  std::string name;
  size_t start = 0;
  while (true) {
    size_t slash = path.find('/', start);
    std::string_view segment = path.substr(start, slash == std::string_view::npos ? std::string_view::npos : slash - start);
    if (!validSegment(segment)) return std::nullopt;
    if (!name.empty()) name += '.';
    name += segment;
    if (slash == std::string_view::npos) return name;
    start = slash + 1;
  }
}

std::string buildScriptPack(const std::map<std::string, std::string>& modules) {
  std::string out = "-- Script pack of " + std::to_string(modules.size()) + " modules.\nreturn { modules = {\n";
  for (const auto& [name, source] : modules) {
    if (!validModuleName(name)) throw std::invalid_argument("module name '" + name + "' is not valid");
    if (!source.empty() && source.front() == LUA_SIGNATURE[0])
      throw std::invalid_argument("module '" + name + "' is a binary chunk");
    // The shortest long bracket that nothing but its own closing closes: neither inside the
    // source nor where the source's last bytes run into it ("t[1]" then "]]").
    std::string level;
    const std::string& text = source;  // lambdas may not capture structured bindings before clang 16
    auto closesEarly = [&] {
      const std::string close = "]" + level + "]";
      return (text + close).find(close) != text.size();
    };
    while (closesEarly()) level += '=';
    // A newline right after the opening bracket is dropped by Lua, so the source starts on the next line.
    out += "[\"" + name + "\"] = [" + level + "[\n" + source + "]" + level + "],\n";
  }
  out += "} }\n";
  return out;
}

}  // namespace harbor::script
