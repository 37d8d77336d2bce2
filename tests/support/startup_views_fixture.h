/*
 * Stages the start-up views for tests by writing what they load into the temporary store: view
 * templates go into the package's resources folder, UI packages and the background into the
 * downloaded folder. The constructor clears the views' static state before it installs the facade,
 * and the destructor clears it again while the base class's world and cache still exist. Between
 * the two, tests find elements by the names in the package texts below and compare what they show
 * with the bracketed markers.
 */
#pragma once
// The start-up views on a real resource cache: packaged view templates, the "UI_Loading" and
// "UI_Common" packages and the background texture as downloaded bundles, the real facade
// installed, the language texts set to short markers, and the views' state reset before and
// after. Header-only; for the start-up tests.

#include <string>

#include "platform/engine/bundle_writer.h"
#include "platform/engine/packaged_templates.h"
#include "platform/engine/screen.h"
#include "resources/ab_down_loader.h"
#include "startup/language_config.h"
#include "startup/language_panel.h"
#include "startup/loading_panel.h"
#include "startup/popup_panel.h"
#include "startup/startup_tip_views.h"
#include "support/rescache_fixture.h"

namespace harbor {

struct StartupViewTestAccess {
  template <class View>
  static void reset() {
    // The object has to be destroyed while s_instance still leads to it. The flags are cleared
    // last, so nothing the destruction writes to them survives into the next test.
    if (View* v = View::s_instance.get()) engine::destroyImmediate(&v->sceneObject());
    View::s_instance.reset();
    View::s_disposed = false;
    View::s_failed = false;
  }
  static void resetAll() {
    reset<LoadingPanel>();
    reset<LanguagePanel>();
    reset<PopupPanel>();
  }
};

namespace testing {

// Both bars share one rectangle, x 100 to 700, and only loadingBar has a fill. The tip starts as
// "placeholder", so a test can tell whether the view has replaced it.
inline const char* kLoadingPackage = R"({"windows": {"LoadingWindow": {"width": 800, "height": 450, "children": [
  {"type": "image", "name": "bgBar", "x": 100, "y": 400, "width": 600, "height": 10},
  {"type": "image", "name": "loadingBar", "fill": "horizontal", "x": 100, "y": 400, "width": 600, "height": 10},
  {"name": "ani", "x": 100, "y": 395, "width": 40, "height": 20, "pivotX": 0.5, "pivotY": 0.5},
  {"type": "text", "name": "tip", "text": "placeholder"},
  {"type": "text", "name": "copyRight", "text": "(c) Harbor"}]}}})";

// The helpers below look up tipLabel and the four button names of AgainConfirmWindow, so a rename
// here must be made there too.
inline const char* kCommonPackage = R"({"windows": {
  "SelectLanguageWindow": {"width": 800, "height": 450, "children": [
    {"type": "text", "name": "txtTitle"},
    {"type": "list", "name": "list", "item": {"type": "button", "name": "item"}},
    {"type": "button", "name": "selectBtn"}]},
  "AgainConfirmWindow": {"width": 800, "height": 450, "children": [
    {"type": "text", "name": "txtTitle"},
    {"type": "richtext", "name": "tipLabel"},
    {"type": "button", "name": "close"},
    {"type": "button", "name": "cancelBtn"},
    {"type": "button", "name": "confirmBtn"},
    {"type": "button", "name": "centerYes"}]}}})";

class StartupViewsWorld : public ResCacheWorld {
 public:
  StartupViewsWorld() {
    StartupViewTestAccess::resetAll();
    // A 2:1 screen matches neither the 800 by 450 windows nor the 800 by 600 background, so an
    // element left at its authored size differs from one stretched to the screen.
    engine::Screen::setSize(1000, 500);
    StartupTipViews::Install();
    writeTemplate(LoadingPanel::kTemplate, LoadingPanel::kTypeName, R"({"eftUrl": ""})");
    writeTemplate(LanguagePanel::kTemplate, LanguagePanel::kTypeName);
    writeTemplate(PopupPanel::kTemplate, PopupPanel::kTypeName);
    writeBundle("ui_loading_fui", engine::BundleWriter("ui_loading_fui").addText("ui_loading_fui", kLoadingPackage).bytes());
    writeBundle("ui_common_fui", engine::BundleWriter("ui_common_fui").addText("ui_common_fui", kCommonPackage).bytes());
    writeBundle("ui_loadingbg_01", engine::BundleWriter("ui_loadingbg_01").addTexture("ui_loadingbg_01", 800, 600).bytes());
    setTexts();
  }
  // The views go first, while the world they live in is still there. The rest is process-wide
  // state that would otherwise carry over into the next test.
  ~StartupViewsWorld() {
    StartupViewTestAccess::resetAll();
    StartupTip::Install(nullptr);
    ABDownLoader::TipWriteFileError = nullptr;
    engine::Screen::setSize(1280, 720);
    PathUtil::resLanguage.clear();
    LanguageConfig::DefaultLanguage.clear();
  }

  void writeTemplate(const std::string& name, const std::string& type, const std::string& fields = "{}") {
    // The strings are pasted in unescaped: name and type must need no JSON escaping, and fields
    // must be a complete JSON object. With the default, type T gives {"type": "T", "fields": {}}.
    writeResource(name + std::string(engine::PackagedTemplates::kExtension),
                  R"({"name": ")" + name + R"(", "components": [{"type": ")" + type + R"(", "fields": )" + fields + "}]}");
  }
  void writeBundle(const std::string& name, const std::string& image) { writeBack(name + ".9", image); }

  // Each text is its key in brackets, the formatted ones with their placeholders.
  static void setTexts() {
    LanguageConfig::titleStr = "[title]";
    LanguageConfig::confirmBtn = "[confirm]";
    LanguageConfig::cancelBtn = "[cancel]";
    LanguageConfig::centerBtn = "[center]";
    LanguageConfig::neterror = "[neterror]";
    LanguageConfig::writeFileFailed = "[writeFileFailed]";
    // Keeping the placeholders lets a test check the arguments and their order as well as the key:
    // filled with 2 and 1, this reads "[new 2 old 1]".
    LanguageConfig::foundNewVersion = "[new {0} old {1}]";
    LanguageConfig::downloadNewVersion = "[downloadNewVersion]";
    LanguageConfig::downloadNewVersionParam = "[app {0}/{1} KB]";
    LanguageConfig::loadingRes = "[loadingRes]";
    LanguageConfig::updatingResParam = "[res {0}/{1} KB]";
    LanguageConfig::checkForUpdate = "[checkForUpdate]";
  }

  StartupTip& tip() { return StartupTip::Singleton(); }
  PopupPanel& popup() { return *PopupPanel::Singleton(); }
  // View is deduced from the argument, so a caller names only the element type, as press does with
  // ui::Button. A null view gives null.
  template <class T = ui::Element, class View>
  static T* element(View* view, const std::string& name) {
    return view ? view->panel()->template findChild<T>(name) : nullptr;
  }
  // Needs an existing pop-up, as do popupButtons and press; popupShown can be asked at any time.
  std::string popupText() { return element(PopupPanel::instance(), "tipLabel")->text(); }
  bool popupShown() { return PopupPanel::instance() && PopupPanel::instance()->panel()->showing(); }
  // The visible buttons of the pop-up, by name, in window order.
  std::vector<std::string> popupButtons() {
    std::vector<std::string> out;
    // This list fixes the order of the result: with only cancelBtn and confirmBtn visible it is
    // {"cancelBtn", "confirmBtn"}.
    for (const char* name : {"close", "cancelBtn", "confirmBtn", "centerYes"})
      if (element(PopupPanel::instance(), name)->visible()) out.push_back(name);
    return out;
  }
  bool press(const std::string& name) { return element<ui::Button>(PopupPanel::instance(), name)->click(); }
};

}  // namespace testing
}  // namespace harbor
