#include "resources/store_folders.h"

#include <filesystem>
#include <vector>

#include "core/debuger.h"
#include "platform/engine/application.h"

namespace harbor {

namespace fs = std::filesystem;

std::pair<std::string, std::string> StoreFolders::FromApplication() {
  return {engine::Application::packagePath().string(), engine::Application::persistentDataPath().string()};
}

void StoreFolders::Empty(const std::string& folder) {
  std::string path = folder;
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  fs::file_status st = fs::symlink_status(path);
  if (!fs::exists(st)) return;
  if (fs::is_symlink(st)) {
    Debuger::Err("Failed to clear '" + folder + "': the folder is a symbolic link.");
    return;
  }
  if (!fs::is_directory(st)) return;
  std::vector<fs::directory_entry> entries;
  for (const fs::directory_entry& e : fs::directory_iterator(path)) entries.push_back(e);
  for (const fs::directory_entry& e : entries) {
    fs::file_status s = e.symlink_status();
    // remove_all deletes links inside sub-folders as links; it never walks through them.
    if (fs::is_directory(s)) fs::remove_all(e.path());
    else fs::remove(e.path());
  }
}

}  // namespace harbor
