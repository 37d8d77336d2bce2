#pragma once
// The confirmation pop-up: a title, a rich-text message and either three buttons (close, cancel,
// confirm) or one centre button. Hidden between questions and reused. Main thread only.

#include <functional>
#include <string>

#include "platform/ui/element.h"
#include "startup/startup_view.h"

namespace harbor {

class PopupPanel : public StartupView<PopupPanel> {
 public:
  static constexpr const char* kTemplate = "UpdateUI/PopupPanel";
  static constexpr const char* kPackage = "UI_Common";
  static constexpr const char* kWindow = "AgainConfirmWindow";
  static constexpr int kSortingOrder = 10;
  static constexpr const char* kTypeName = "PopupPanel";

  using Callback = std::function<void()>;

  explicit PopupPanel(const engine::JsonNode& = {}) {}

  // Shows the tip with the default button texts. With a no callback: close, cancel and
  // confirm; without one: the centre button only.
  void ShowTip(const std::string& tip, Callback yes, Callback no);
  // Sets each text that is not empty.
  void SetBtnText(const std::string& title, const std::string& yes, const std::string& centerYes,
                  const std::string& cancel);
  void resetBtnText();

 private:
  friend class StartupView<PopupPanel>;
  void setUp();
  // Hide the window, then call the stored callback (kept until the next ShowTip).
  void onYes();
  void onClose();

  ui::Button* m_close = nullptr;
  ui::Button* m_cancelBtn = nullptr;
  ui::Button* m_confirmBtn = nullptr;
  ui::Button* m_centerYes = nullptr;
  ui::TextField* m_tipLabel = nullptr;
  ui::TextField* m_txtTitle = nullptr;
  Callback yesCb;
  Callback noCb;
};

}  // namespace harbor
