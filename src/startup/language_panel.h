#pragma once
// The language window: a list of languages, a title and a confirm button, both worded in the
// selected language. Main thread only.
//
// Entries are JSON objects {"lan", "desc", "title", "select"}; each list item is titled with
// "desc" and carries "lan" as its data.

#include <functional>
#include <string>

#include "platform/engine/json_tree.h"
#include "platform/ui/element.h"
#include "startup/startup_view.h"

namespace harbor {

class LanguagePanel : public StartupView<LanguagePanel> {
 public:
  static constexpr const char* kTemplate = "UpdateUI/LanguagePanel";
  static constexpr const char* kPackage = "UI_Common";
  static constexpr const char* kWindow = "SelectLanguageWindow";
  static constexpr int kSortingOrder = 10;
  static constexpr const char* kTypeName = "LanguagePanel";

  using SelectCallback = std::function<void(const std::string& lan)>;

  explicit LanguagePanel(const engine::JsonNode& = {}) {}

  // Fills the list, preselects the last entry whose "lan" is defaultLanguage (else entry 0)
  // and shows the window.
  void Show(const engine::JsonNode& array, SelectCallback callback, const std::string& defaultLanguage);

 private:
  friend class StartupView<LanguagePanel>;
  void setUp();
  void updateView();
  // Hides the window, waits a frame, then calls back with the selected entry's "lan".
  void onSelect();
  engine::Routine selectTask();

  ui::List* list = nullptr;
  ui::TextField* titleText = nullptr;
  ui::Button* yesBtn = nullptr;
  engine::JsonNode dataArray;
  SelectCallback selectCb;
};

}  // namespace harbor
