#pragma once
// StartupManager: the road from launch to the hand-over. Start loads the start-up texts and the
// channel, migrates stored files of older clients once, sets up the store, reads the local
// configuration and fetches the version configuration; the steps then run in this order, each
// from the previous one's callback: selectLanguage, updateApp, endBaseCheck (waits for flagTotal
// reports: the application check, and the review mark when asked for), maintainOrRepair,
// updateForce, startEnd. startEnd calls the completion callback given to Start. The road stops
// without calling it at a maintenance text, a repair restart, an accepted application update or
// a failed download answered with quit. Main thread only.
//
// Player preferences (integers, absent reads -1): "local_config_version" and
// "_ForceFileList_SaveType_" mark the two migrations as done; "_StartUp_Repair_Game" is set
// while an applied repair order waits for the restart and deleted by the next run that passes
// the repair step.
//
// Beyond the bare road:
// - a force.conf whose text is not JSON is deleted with its journal (the next forced update
//   fetches what is needed) instead of stopping start-up; the rewrite goes through a temporary
//   file and a rename;
// - after each Clear of a repair order the forced-update index and the local and server version
//   records (the writer's copies included) are read again, so the forced update and the writer
//   do not work on the records of deleted files;
// - the configuration's forced language is added to the update index only when not listed yet;
// - a "repair" object without an integer "resVersion" is ignored with a warning.
#include <cstdint>
#include <functional>
#include <string>

namespace harbor {

template <class T>
class SingleInstance;

class StartupManager {
 public:
  using Callback = std::function<void()>;

  static constexpr const char* kLocalConfigVersionKey = "local_config_version";
  static constexpr const char* kForceFileSaveTypeKey = "_ForceFileList_SaveType_";
  static constexpr const char* kRepairKey = "_StartUp_Repair_Game";

  static StartupManager& Singleton();

  // When set (the host's update-server option), this address replaces the channel and login
  // prefixes of the profile in force once the local configuration is read.
  static inline std::string UpdateServer;

  // Runs the road once; callback is called at its very end.
  void Start(Callback callback);

  // Where the road ended, for the host's exit status: Running while it goes on.
  enum class Stop : std::uint8_t { Running, Completed, Maintenance, RepairRestart };
  Stop stopped = Stop::Running;

  Callback callBack;
  std::int32_t flag = 0;
  std::int32_t flagTotal = 1;

 private:
  friend struct StartupManagerTestAccess;
  friend class SingleInstance<StartupManager>;
  StartupManager() = default;
  static void reset();

  static void migrateLocalConfig();
  static void migrateForceFile();
  void selectLanguage();
  void updateApp();
  void endBaseCheck();
  void maintainOrRepair();
  void updateForce();
  void startEnd();
};

}  // namespace harbor
