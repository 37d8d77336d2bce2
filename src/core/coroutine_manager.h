#pragma once
// The one scheduler of timed and resumable tasks for the host and the scripts. Every task runs
// as a routine on this component, wrapped so it can be paused, resumed and stopped by its
// 64-bit id; callers keep the id as their timer handle. Main thread only.

#include <atomic>
#include <concepts>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <type_traits>
#include <unordered_map>

#include "platform/engine/component.h"
#include "platform/engine/ref.h"
#include "platform/engine/routine.h"

namespace harbor {

class CoroutineManager : public engine::Component {
 public:
  struct CoroutineTask {
    int64_t Id = 0;
    bool Running = true;
    bool Paused = false;
    engine::RoutineHandle routine;  // the engine routine running the task's wrapper
  };

  // The live instance; reads as gone once its component is destroyed.
  static inline engine::Ref<CoroutineManager> Singleton;
  // The last id given out (0 before the first). Kept for the whole process rather than per
  // component, so a component created later never repeats an id a stale handle still holds.
  static inline std::atomic<int64_t> curId{0};

  CoroutineManager();

  // Runs co under a new id (its first step inside this call) and gives the id; -1, starting
  // nothing, when the scene object is not active.
  int64_t startCoroutine(std::shared_ptr<engine::RoutineBody> co);
  int64_t startCoroutine(engine::Routine co) { return startCoroutine(std::make_shared<engine::Routine>(std::move(co))); }
  // Unknown ids (never given, finished, -1) are ignored silently.
  void stopCoroutine(int64_t id);
  // Unknown ids are reported on the error log.
  void pauseCoroutine(int64_t id);
  void resumeCoroutine(int64_t id);

  // Calls callback once after delayedTime seconds of scaled game time (real time for
  // realTimeDelayCall); a negative delay calls it inside this call, 0 on the next frame.
  int64_t delayedCall(float delayedTime, std::function<void()> callback);
  int64_t realTimeDelayCall(float delayedTime, std::function<void()> callback);
  template <class Callback, class Param>
    requires std::invocable<Callback&, Param&>
  int64_t delayedCall(float delayedTime, Callback callback, Param param) {
    return delayedCall(delayedTime, bindParam(std::move(callback), std::move(param)));
  }
  template <class Callback, class Param>
    requires std::invocable<Callback&, Param&>
  int64_t realTimeDelayCall(float delayedTime, Callback callback, Param param) {
    return realTimeDelayCall(delayedTime, bindParam(std::move(callback), std::move(param)));
  }

  // The next id. Ids only grow and stay unique for the life of the process, across components.
  int64_t newId();

 protected:
  void onDestroy() override;

 private:
  friend struct CoroutineManagerTestAccess;
  class Wrapper;  // steps a task under its CoroutineTask's flags; removes its table entry

  // Id text ("17") -> task. Replaced by an empty table each time a component is created.
  static inline std::unordered_map<std::string, std::shared_ptr<CoroutineTask>> mCoroutines;

  // The task of a known id; an unknown one is reported on the error log.
  CoroutineTask* taskToPauseOrResume(int64_t id);
  template <class Callback, class Param>
  static std::function<void()> bindParam(Callback callback, Param param) {
    if constexpr (std::is_constructible_v<bool, const Callback&>) {
      if (!static_cast<bool>(callback)) return {};
    }
    return [callback = std::move(callback), param = std::move(param)]() mutable { callback(param); };
  }
  int64_t startDelayed(float delayedTime, bool realTime, std::function<void()> callback);
};

}  // namespace harbor
