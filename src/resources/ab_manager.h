#pragma once
// ABManager: picks each bundle's source (review container, expansion file, store file, built-in
// container or a download) and keeps the version records local.conf, server.conf and force.conf.
// Main thread only, except the record writer, which runs on its own worker thread (inline in
// tests) and touches only its own copies of the records and the files, under wirteLock.
// The save throttle reads the current world's clock, so tests move it on virtual time.
// RemoveServerToLocal, wirteLock and the record fields keep the names the scripts and the stored
// files know them by.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "platform/engine/json_tree.h"
#include "resources/bundle_callbacks.h"
#include "resources/liveness_guard.h"
#include "resources/record_change.h"
#include "resources/record_writer.h"
#include "resources/res_priority.h"

namespace harbor {

class ABManager {
 public:
  static ABManager& Singleton();
  ~ABManager();

  // Loads resName from the source the records choose and calls callback(resName, bundle)
  // once, with null when no source yields it.
  void LoadAB(const std::string& resName, BundleCallback callback, ResPriority priority);

  // Reloads force.conf into jsonForce; a missing or unreadable file or a root that is no
  // object gives an empty object (read errors are logged).
  void UpdateForceFile();
  // Reads local.conf, server.conf (the writer's copies included) and force.conf again and drops
  // the changes not yet handed to the writer: for a store whose folders were cleared while this
  // manager was alive.
  void ReloadVersionConf();
  // The "md5" of the force.conf record of the name (".9" added when it has no dot), else the
  // built-in list's MD5 of it, else nullopt.
  std::optional<std::string> GetForceFileMD5(const std::string& withFolderResName) const;
  // The force.conf record stored under exactly `key` (no suffix added), or null.
  const engine::JsonNode* FindForceRecord(const std::string& key) const { return jsonForce.find(key); }

  // Records that the server offers this version; saved with the next save.
  void SetServerVersion(const std::string& resName, const std::string& folder, int version, const std::string& md5);
  // "ver" of the local record, -1 when absent; with includeObb the expansion file's version
  // when that is greater.
  int GetLocalVersion(const std::string& resName, const std::string& folder, bool includeObb);
  // "md5" of the local record, "" when absent. includeObb is accepted for the scripts' call
  // form and ignored: the expansion file keeps no MD5.
  std::string GetLocalMD5(const std::string& resName, const std::string& folder, bool includeObb) const;
  int GetServerVersion(const std::string& resName, const std::string& folder) const;
  // Marks a downloaded bundle: its server record becomes its local record. Asks for a save.
  void RemoveServerToLocal(const std::string& withFolderName);
  // Hands the pending changes to the writer now.
  void SaveVersionToDisk();

  // Whether the package is a full package (LocalConfig.FullPackage); installed by the
  // start-up sequence. Unset, the local configuration's initial value (true) holds.
  static inline std::function<bool()> FullPackage;

  // A save runs at most once per saveCoolTime (100 ns ticks) while the downloader is busy.
  static constexpr std::int64_t saveCoolTime = 300000000;

 private:
  friend struct ABManagerTestAccess;
  static std::unique_ptr<ABManager>& instance();
  ABManager();
  void LoadVersionConf();
  void readBuildInList();
  void readRecords(const std::string& path, engine::JsonNode& live, engine::JsonNode& save);

  std::string keyOf(const std::string& resName, const std::string& folder) const;
  // The server record of a downloaded key: the key itself, else (no dot in it) key + ".9".
  // `key` is left holding the name the record is stored under.
  const engine::JsonNode* serverRecordOf(std::string& key) const;
  std::string languageKey(const std::string& resName) const;
  std::string languageFolder(const std::string& resName) const;
  void checkLocalABLoaded(const std::string& resName, int abVersion, BundlePtr bundle, ResPriority priority);
  void onLocalABLoaded(const std::string& resName, BundlePtr bundle, ResPriority priority);
  void onServerSuccess(const std::string& resName, const std::string& folder);
  void onServerFailed(const std::string& resName, const std::string& folder, BundlePtr bundle);
  void startDownload(const std::string& resName);
  void _SaveToLocalJson();
  void armFlush(std::int64_t now);
  void saveJson(engine::JsonNode arr);
  void threadSave(const engine::JsonNode& arr);
  void logSaveFailure(const std::string& error) const;

  engine::JsonNode jsonLocal = engine::JsonNode::object();
  engine::JsonNode jsonServer = engine::JsonNode::object();
  engine::JsonNode jsonForce = engine::JsonNode::object();
  engine::JsonNode jsonChange = engine::JsonNode::array();
  std::map<std::string, std::string> buildInMD5Map;
  // 100 ns ticks of the save throttle's clock at the last save; 0 before the first.
  std::int64_t lastSaveTime = 0;
  std::string localPath, serverPath;

  std::map<std::string, BundleCallbacks> callbackMap;
  std::map<std::string, ResPriority> priMap;
  bool m_flushArmed = false;
  LivenessGuard<ABManager> m_alive{this};

  mutable std::mutex wirteLock;  // guards the two copies below and the record files
  engine::JsonNode jsonLocalSave = engine::JsonNode::object();
  engine::JsonNode jsonServerSave = engine::JsonNode::object();
  // Last member: destroyed first, so leftover save jobs run while the copies still exist.
  std::unique_ptr<RecordWriter> thHandler = std::make_unique<ThreadedRecordWriter>();
};

}  // namespace harbor
