#pragma once
// The StartupTip that start-up installs: every message worded from the language texts and shown
// on the loading view, the language window and the pop-up. Main thread only.
//
// A pop-up question whose view cannot be built (template, package or window missing) takes its
// no or quit path at once, so start-up never waits on a dialog nobody sees; after DisposeView
// every call is dropped. Progress calls without a loading view do nothing.

#include "startup/startup_tip.h"

namespace harbor {

class StartupTipViews : public StartupTip {
 public:
  // Registers the three views' component types, installs this facade as StartupTip's instance
  // and routes the bundle downloader's write-error dialog to it.
  static void Install();

  void ShowLanguageSelect(const engine::JsonNode& languages, LanguageCallback callback) override;
  void TipForRestartGame(const std::string& tip, Callback callback) override;
  void TipNoNetwork(const std::string& seg, Callback yes, Callback no) override;
  void TipWriteFileError(const std::string& seg, Callback yes, Callback no) override;
  void TipNewAppUpdate(int curVer, int oldVer, std::int64_t size, Callback yes, Callback no) override;
  void TipProgress(const std::string& seg, float progress, std::int64_t totalSize, bool hideProgress) override;
  void TipForceResUpdate(const std::string& title, const std::string& tip, std::int64_t size,
                         Callback callback) override;
  void DisposeView() override;
  void quitGame() override;
};

}  // namespace harbor
