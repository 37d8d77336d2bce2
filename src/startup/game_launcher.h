#pragma once
// GameLauncher: the component the first scene is made with, the host's entry point. On creation
// (awake) it writes its start line, switches the debug console on, adds the task scheduler to
// its own scene object, then runs the start-up road (StartupManager) or, with debugMode, hands
// over at once; it keeps the screen awake and logs "GameLaucher.awake.end".
//
// The hand-over is a routine of this component with one step: the script pack's bytes
// (AbcManager's review-container copy, else PathUtil::LoadBytes("ds_pkg_711_.bytes")), a new
// script domain loaded from them, the binder's preparation of that domain, and the script entry
// GameManager.Initialize(launcher scene object, debugMode). It then yields once and ends;
// resetting it throws. A pack read from the forced-update folder must match the MD5 of its
// force.conf record: on a mismatch (or no record) the pack file and its record are dropped, so the
// next start's forced update fetches them again, and the hand-over fails.
//
// The script side is reached through ScriptHost, installed by the executable (the binder lives
// above the start-up library). A failing hand-over logs its error, stores it in handOverError
// and throws, so the routine ends with the error reported. Main thread only.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "platform/engine/component.h"
#include "platform/engine/routine.h"

namespace harbor {

namespace engine {
class SceneObject;
}

// What the hand-over asks of the script host. Each call returns false with the error (its
// traceback included) in *error.
class ScriptHost {
 public:
  virtual ~ScriptHost() = default;
  // A new domain with the pack loaded from `pack` (read-only, no symbol file).
  virtual bool CreateDomain(std::string_view pack, std::string* error) = 0;
  virtual bool Bind(std::string* error) = 0;
  // The static "Initialize" of the script type "GameManager" with (launcher, debugMode).
  virtual bool InvokeInitialize(engine::SceneObject& launcher, bool debugMode, std::string* error) = 0;
};

class GameLauncher : public engine::Component {
 public:
  // Compatibility level of this build; the start-up migrations run above 13.
  static inline std::int32_t CompatibleFlag = 17;
  // Installed by the host before the first scene is made.
  static inline std::shared_ptr<ScriptHost> Host;

  bool debugMode = false;
  // The error of a failed hand-over; empty while none failed.
  std::string handOverError;
  // Whether the script entry was called.
  bool handedOver = false;

  void initManager();
  void updateRes();
  void launchGame();
  std::shared_ptr<engine::RoutineBody> launchIL2CPP();

 protected:
  void awake() override;

 private:
  friend class HandOverTask;
  void handOver();
  void fail(const std::string& error);
};

}  // namespace harbor
