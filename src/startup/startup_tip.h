#pragma once
// StartupTip: the facade through which start-up code (the version configuration, the forced,
// background and language downloads, the application updater, the bundle downloader) reports
// progress and asks the player questions. Main thread only.
//
// The operations and their names are the start-up views' contract. This header is the seam:
// start-up installs the views' implementation (StartupTipViews::Install, startup_tip_views.h);
// until then (and in tests that install a recorder) Singleton() returns whatever was installed
// last, or a silent default whose questions take their "no" path, so nothing ever waits on a
// dialog that cannot be shown.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "platform/engine/json_tree.h"

namespace harbor {

class StartupTip {
 public:
  using Callback = std::function<void()>;
  using LanguageCallback = std::function<void(const std::string& lan)>;

  // The installed instance (a silent default when none is installed).
  static StartupTip& Singleton();
  // Replaces the instance; null restores the silent default.
  static void Install(std::unique_ptr<StartupTip> tip);

  virtual ~StartupTip() = default;

  // The language window with `languages` (array of {"lan","desc","title","select"}), the
  // current resource language preselected.
  virtual void ShowLanguageSelect(const engine::JsonNode& languages, LanguageCallback callback);
  // Single-button pop-up; the button runs `callback`, or quits when it is empty.
  virtual void TipForRestartGame(const std::string& tip, Callback callback);
  // "No network" pop-up: confirm runs yes; close and cancel run no, or quit when it is empty.
  virtual void TipNoNetwork(const std::string& seg, Callback yes, Callback no);
  // The same with the write-error text.
  virtual void TipWriteFileError(const std::string& seg, Callback yes, Callback no);
  // New application version: confirm runs yes, close/cancel run no (no `no`: one button).
  virtual void TipNewAppUpdate(int curVer, int oldVer, std::int64_t size, Callback yes, Callback no);
  // A progress line and bar on the loading view; sizes in bytes, chosen by `seg` (the name of
  // the reporting type).
  virtual void TipProgress(const std::string& seg, float progress, std::int64_t totalSize, bool hideProgress);
  // Asks to download the forced update of `size` bytes; confirm runs callback, close/cancel quit.
  virtual void TipForceResUpdate(const std::string& title, const std::string& tip, std::int64_t size,
                                 Callback callback);
  // Disposes the three views for good.
  virtual void DisposeView();
  // Quits the application.
  virtual void quitGame();
};

}  // namespace harbor
