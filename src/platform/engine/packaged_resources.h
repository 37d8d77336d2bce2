#pragma once
// Resources packaged with the application, by resource name (no extension), read from the
// package's resource folder: "<name>", else "<name>.bytes", ".txt", ".json".
// Main thread only.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace harbor::engine {

class PackagedResources {
 public:
  // Where the packaged resources lie; by default the package folder's "resources/".
  static void SetFolder(std::filesystem::path folder);
  static const std::filesystem::path& Folder();

  // The text asset's bytes; nullopt when there is no such resource (or the name is unsafe).
  static std::optional<std::string> LoadText(std::string_view name);
};

}  // namespace harbor::engine
