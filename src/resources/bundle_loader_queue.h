#pragma once
// The queue-and-runner design every bundle loader shares: a FIFO of request names, the
// combined callbacks and not-yet-started priorities per key, and at most 13 runner routines,
// each with one engine load outstanding. Sync requests (and whatever a loader serves at once)
// bypass the queue. Main thread only.

#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "platform/engine/bundle.h"
#include "platform/engine/routine.h"
#include "resources/bundle_callbacks.h"
#include "resources/res_priority.h"

namespace harbor {

// Starts runner routines of the loaders; by default on the scheduler component. Tests set
// their own driver.
using RunnerStarter = std::function<void(std::shared_ptr<engine::RoutineBody>)>;
RunnerStarter& LoaderRunnerStarter();
// False when the runner could not be started.
bool StartLoaderRunner(std::shared_ptr<engine::RoutineBody> runner);

class BundleLoaderQueue {
 public:
  static constexpr int maxCoroutineNum = 13;

  virtual ~BundleLoaderQueue() = default;

  int nowCoroutineNum() const { return m_nowCoroutineNum; }
  size_t queuedCount() const { return toLoadList.size(); }
  bool isLoading(const std::string& key) const { return loadingMap.count(key) != 0; }
  // Priority of a queued load that has not started, or -1.
  int pendingPriority(const std::string& key) const;

 protected:
  // The request of name under key. atOnce: serve synchronously through loadNow.
  void request(const std::string& name, const std::string& key, BundleCallbacks callbacks, ResPriority priority,
               bool atOnce, const std::function<BundlePtr()>& loadNow);

  virtual std::string queueKey(const std::string& name) = 0;
  // The engine load a runner starts for a queued request; null when there is no source.
  virtual std::shared_ptr<engine::BundleRequest> startQueuedLoad(const std::string& name, const std::string& key) = 0;
  // Written to the console's error log when a finished load finds its entry without callbacks.
  virtual std::string missingCallbackError(const std::string& name, const std::string& key) = 0;

  std::deque<std::string> toLoadList;
  std::map<std::string, BundleCallbacks> loadingMap;
  std::map<std::string, int> loadingPriMap;

 private:
  engine::Routine runner();
  int m_nowCoroutineNum = 0;
};

}  // namespace harbor
