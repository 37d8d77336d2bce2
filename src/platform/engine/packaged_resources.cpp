/*
 * Finds a packaged resource by name under one process-wide folder and returns its bytes. LoadText
 * checks the name, lets Folder fill in the default, then tries the extensions in order.
 */
#include "platform/engine/packaged_resources.h"

#include <fstream>

#include "platform/engine/application.h"

namespace harbor::engine {

namespace {

std::filesystem::path& folder() {
  static std::filesystem::path f;
  return f;
}

bool plainName(std::string_view name) {
  if (name.empty() || name.front() == '/') return false;
  for (char c : name) {
    if (c == '\\' || static_cast<unsigned char>(c) < 0x20) return false;
  }
  // Refuses ".." even inside a word, as in "a..b"; an inner slash passes, so "ui/panel" reaches a
  // subfolder.
  return name.find("..") == std::string_view::npos;
}

}  // namespace

void PackagedResources::SetFolder(std::filesystem::path f) { folder() = std::move(f); }

const std::filesystem::path& PackagedResources::Folder() {
  // Worked out on demand while the folder is empty; once stored, it no longer follows the package
  // path.
  if (folder().empty() && !Application::packagePath().empty()) folder() = Application::packagePath() / "resources";
  return folder();
}

std::optional<std::string> PackagedResources::LoadText(std::string_view name) {
  if (!plainName(name) || Folder().empty()) return std::nullopt;
  // The first regular file that opens wins: "menu" comes before "menu.txt".
  for (const char* ext : {"", ".bytes", ".txt", ".json"}) {
    std::filesystem::path p = folder() / (std::string(name) + ext);
    std::error_code ec;
    if (!std::filesystem::is_regular_file(p, ec)) continue;
    std::ifstream in(p, std::ios::binary);
    if (!in) continue;
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  }
  return std::nullopt;
}

}  // namespace harbor::engine
