#pragma once
// The loading view: a background picture that covers the screen, a progress bar with a marker
// riding on its end, and one line of text. Main thread only.

#include <string>

#include "platform/ui/element.h"
#include "startup/startup_view.h"

namespace harbor {

class LoadingPanel : public StartupView<LoadingPanel> {
 public:
  static constexpr const char* kTemplate = "UpdateUI/LoadingPanel";
  static constexpr const char* kPackage = "UI_Loading";
  static constexpr const char* kWindow = "LoadingWindow";
  static constexpr int kSortingOrder = 1;
  static constexpr const char* kTypeName = "LoadingPanel";

  // Template fields "bgUrl" and "eftUrl" (resource names; eftUrl only the template can set).
  explicit LoadingPanel(const engine::JsonNode& fields = {});

  // p < 0 hides the bar, its background and the marker; otherwise the bar is filled to p and
  // the marker sits at its end. Nothing without a bar.
  void SetProgress(float progress);
  // Nothing without the text field.
  void ShowTip(const std::string& tip);

  std::string bgUrl = "ui_loadingbg_01";
  std::string eftUrl;

 private:
  friend class StartupView<LoadingPanel>;
  void setUp();
  void returnResources() override;
  // The background task's one step, a frame after set-up.
  void showBackground();

  ui::TextField* txt = nullptr;
  ui::Image* bar = nullptr;
  ui::Image* barBg = nullptr;
  ui::Element* ani = nullptr;
  float aniStartX = 0;
  bool m_bgRequested = false;
};

}  // namespace harbor
