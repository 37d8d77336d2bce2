#pragma once
// The bundle manager: picks each bundle's source and keeps the version records.
// (So far: the forced-update record and the built-in list it reads at construction.)
// Main thread only.

#include <map>
#include <memory>
#include <optional>
#include <string>

#include "platform/engine/json_tree.h"

namespace harbor {

class ABManager {
 public:
  static ABManager& Singleton();

  // Reloads force.conf into jsonForce; a missing or unreadable file or a root that is no
  // object gives an empty object (read errors are logged).
  void UpdateForceFile();
  // The "md5" of the force.conf record of the name (".9" added when it has no dot), else the
  // built-in list's MD5 of it, else nullopt.
  std::optional<std::string> GetForceFileMD5(const std::string& withFolderResName) const;

  engine::JsonNode jsonForce = engine::JsonNode::object();
  std::map<std::string, std::string> buildInMD5Map;

  // Drops the instance so the next Singleton() constructs it again (tests).
  static void ResetForTests();

 private:
  ABManager();
  void LoadVersionConf();
  void readBuildInList();
};

}  // namespace harbor
