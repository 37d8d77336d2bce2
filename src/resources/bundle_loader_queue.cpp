#include "resources/bundle_loader_queue.h"

#include "platform/engine/console_log.h"
#include "resources/loader_scheduler.h"

namespace harbor {

RunnerStarter& LoaderRunnerStarter() {
  static RunnerStarter starter;
  return starter;
}

bool StartLoaderRunner(std::shared_ptr<engine::RoutineBody> runner) {
  if (auto& starter = LoaderRunnerStarter()) {
    starter(std::move(runner));
    return true;
  }
  return StartOnScheduler(std::move(runner));
}

int BundleLoaderQueue::pendingPriority(const std::string& key) const {
  auto it = loadingPriMap.find(key);
  return it == loadingPriMap.end() ? -1 : it->second;
}

void BundleLoaderQueue::request(const std::string& name, const std::string& key, BundleCallbacks callbacks,
                                ResPriority priority, bool atOnce, const std::function<BundlePtr()>& loadNow) {
  if (atOnce) {
    // The new callback runs first, then whatever waited for a queued load of the same key;
    // the queued load then has nobody to serve and its runner skips it.
    if (auto it = loadingMap.find(key); it != loadingMap.end()) {
      callbacks.append(std::move(it->second));
      loadingMap.erase(it);
      loadingPriMap.erase(key);
    }
    BundlePtr bundle = loadNow();
    callbacks(name, bundle);
    return;
  }
  if (auto it = loadingMap.find(key); it != loadingMap.end()) {
    it->second.append(std::move(callbacks));
    if (auto p = loadingPriMap.find(key); p != loadingPriMap.end()) p->second = static_cast<int>(priority);
    return;
  }
  toLoadList.push_back(name);
  loadingMap[key] = std::move(callbacks);
  loadingPriMap[key] = static_cast<int>(priority);
  // A new runner only while fewer than the limit run and fewer run than requests wait. A runner
  // takes its first request inside its start (the scheduler steps it at once), so under a burst
  // about every second request starts one: 14 requests give 7 runners and 7 waiting.
  if (m_nowCoroutineNum < maxCoroutineNum && m_nowCoroutineNum < static_cast<int>(toLoadList.size()) &&
      !StartLoaderRunner(std::make_shared<engine::Routine>(runner())) && m_nowCoroutineNum == 0) {
    // Nothing will ever run the queue: serve the request at once rather than never.
    toLoadList.pop_back();
    BundleCallbacks waiting = std::move(loadingMap[key]);
    loadingMap.erase(key);
    loadingPriMap.erase(key);
    BundlePtr bundle = loadNow();
    waiting(name, bundle);
  }
}

engine::Routine BundleLoaderQueue::runner() {
  RunnerCount counted(m_nowCoroutineNum);
  while (!toLoadList.empty()) {
    std::string name = std::move(toLoadList.front());
    toLoadList.pop_front();
    std::string key = queueKey(name);
    if (!loadingMap.count(key)) continue;  // served at once meanwhile: nobody waits for it
    BundlePtr bundle;
    if (auto op = startQueuedLoad(name, key)) {
      if (auto p = loadingPriMap.find(key); p != loadingPriMap.end()) {
        op->priority = p->second;
        loadingPriMap.erase(p);
      }
      co_yield engine::wait::async(op);
      bundle = op->bundle();
    }
    loadingPriMap.erase(key);
    auto it = loadingMap.find(key);
    if (it == loadingMap.end()) continue;
    BundleCallbacks callbacks = std::move(it->second);
    loadingMap.erase(it);
    if (callbacks.empty()) {
      engine::ConsoleLog::error(missingCallbackError(name, key));
    } else {
      callbacks(name, bundle);
    }
  }
}

}  // namespace harbor
