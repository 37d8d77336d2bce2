#pragma once
// Folder helpers of the resource store: the application's base folders and a safe emptying
// of a store folder. Main thread only.

#include <string>
#include <utility>

namespace harbor {

class StoreFolders {
 public:
  // The config folder (persistent + "/config/"), set by PathUtil::Setup.
  static inline std::string configPath;

  // (data path, persistent data folder) of the running application.
  static std::pair<std::string, std::string> FromApplication();

  // Deletes everything inside `folder` and keeps the folder. Symbolic links are deleted as
  // links, never followed; a folder that is itself a link is refused with an error line.
  // Nothing happens when the folder does not exist. Throws std::filesystem::filesystem_error
  // when a deletion fails.
  static void Empty(const std::string& folder);
};

}  // namespace harbor
