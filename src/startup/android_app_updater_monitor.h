#pragma once
// AndroidAppUpdaterMonitor: the scene component that hears the platform's package-download
// messages ("DownloadMonitor" on the scene object "AndroidAppUpdaterMonitor") and the
// application's pause and resume, and hands them to the application updater. Main thread only.
//
// Messages are "<kind>:<value>", split at the first ':'; a message without a value is ignored.
//   "progress:<done>+<total>"  progress line for "ApplicationUpdater" (done / total, size total)
//   "complete:<done>+<total>"  the same line, then downloadCb
//   "failed:<reason>"          an error line with the message, then errorCb
// done is a decimal number and total a positive decimal integer; anything else (a total of 0,
// parts that are no numbers) is ignored with a log line.

#include <functional>
#include <string>

#include "platform/engine/component.h"

namespace harbor {

class AndroidAppUpdaterMonitor : public engine::Component {
 public:
  using Callback = std::function<void()>;

  static constexpr const char* GameObjectName = "AndroidAppUpdaterMonitor";
  static constexpr const char* MonitorFuncName = "DownloadMonitor";

  // The monitor of the current world, created (kept across scene loads) on first use; null
  // when there is no world.
  static AndroidAppUpdaterMonitor* GetInstance();

  void Init(Callback onDownloaded, Callback onErr);
  void DownloadMonitor(const std::string& msg);

  Callback downloadCb;
  Callback errorCb;

 protected:
  bool receiveMessage(const std::string& method, const std::string& value) override;
  void onApplicationPause(bool paused) override;
};

}  // namespace harbor
