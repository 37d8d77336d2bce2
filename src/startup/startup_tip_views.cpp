/*
 * Turns each start-up message into a call on the loading view, the language window or the pop-up,
 * filling in texts from LanguageConfig. Install has to run first, as it registers the component
 * types and makes this facade the one that StartupTip hands out. Questions go through popupFor,
 * which yields the pop-up or, when that failed to build, runs the refusing answer instead.
 * Progress calls pick their text by the reporter's name, and DisposeView ends it all, leaving
 * later messages without effect.
 */
#include "startup/startup_tip_views.h"

#include <cmath>
#include <string_view>

#include "platform/engine/application.h"
#include "platform/engine/instantiate.h"
#include "resources/ab_down_loader.h"
#include "resources/path_util.h"
#include "startup/language_panel.h"
#include "startup/loading_panel.h"
#include "startup/popup_panel.h"
#include "startup/text_format.h"
#include "startup/language_config.h"
#include "startup/number_text.h"

namespace harbor {

namespace {

// Bytes as kilobytes in single precision, as the views show sizes.
float kb(std::int64_t bytes) { return static_cast<float>(bytes) / 1024.0f; }

StartupTip::Callback orQuit(StartupTip::Callback callback) {
  if (callback) return callback;
  return [] { engine::Application::quit(); };
}

// The pop-up for a question; null when the call is to be dropped (disposed) or answered
// without it (the view cannot be built: `unshown` runs, taking the question's no path).
PopupPanel* popupFor(const StartupTip::Callback& unshown) {
  // Singleton comes first because it is the call that tries to build the view; failed() holds only
  // once such an attempt has gone wrong.
  if (PopupPanel* popup = PopupPanel::Singleton()) return popup;
  if (PopupPanel::failed() && !PopupPanel::disposed()) {
    Debuger::Wrn("StartupTip: the pop-up cannot be shown, taking its no path");
    unshown();
  }
  return nullptr;
}

// The forced-update text: segments "lan+text" separated by ';' (split at the first '+', so the
// text may hold '+'); the resource language's, else the default language's, else the whole tip.
std::string forcedUpdateText(const std::string& tip) {
  std::string forResLanguage, forDefault;
  bool haveRes = false, haveDefault = false;
  std::string_view rest(tip);
  while (true) {
    const size_t end = rest.find(';');
    std::string_view segment = rest.substr(0, end);
    const size_t plus = segment.find('+');
    if (plus != std::string_view::npos) {
      std::string_view lan = segment.substr(0, plus);
      std::string_view text = segment.substr(plus + 1);
      // The first segment for a language wins; later duplicates are passed over by the have flags,
      // which also let an empty text such as "en+" count as found.
      if (!haveRes && lan == PathUtil::resLanguage) {
        forResLanguage = text;
        haveRes = true;
      }
      if (!haveDefault && lan == LanguageConfig::DefaultLanguage) {
        forDefault = text;
        haveDefault = true;
      }
    }
    // The check stands after the segment is handled so that the last one, which has no ';' behind
    // it, is read too; without the break, end + 1 would wrap to 0 and the loop would never end.
    if (end == std::string_view::npos) break;
    rest.remove_prefix(end + 1);
  }
  return haveRes ? forResLanguage : haveDefault ? forDefault : tip;
}

template <class View>
void registerView() {
  engine::ComponentTypes::add(View::kTypeName, [](const engine::JsonNode& fields) -> std::unique_ptr<engine::Component> {
    return std::make_unique<View>(fields);
  });
}

}  // namespace

void StartupTipViews::Install() {
  // Types are registered before the facade goes in, so they are known by the time a call can ask
  // for a view.
  registerView<LoadingPanel>();
  registerView<LanguagePanel>();
  registerView<PopupPanel>();
  StartupTip::Install(std::make_unique<StartupTipViews>());
  // The downloader keeps its own do-nothing answers; only the dialog is ours.
  ABDownLoader::TipWriteFileError = [](const std::string& seg, std::function<void()> yes, std::function<void()> no) {
    StartupTip::Singleton().TipWriteFileError(seg, std::move(yes), std::move(no));
  };
}

void StartupTipViews::ShowLanguageSelect(const engine::JsonNode& languages, LanguageCallback callback) {
  if (LanguagePanel* view = LanguagePanel::Singleton()) {
    view->Show(languages, std::move(callback), PathUtil::resLanguage);
  } else if (LanguagePanel::failed() && !LanguagePanel::disposed() && callback) {
    // Nobody can choose: go on in the language the window would have preselected.
    Debuger::Wrn("StartupTip: the language window cannot be shown, keeping " + PathUtil::resLanguage);
    callback(PathUtil::resLanguage);
  }
}

void StartupTipViews::TipForRestartGame(const std::string& tip, Callback callback) {
  Callback button = orQuit(std::move(callback));
  if (PopupPanel* popup = popupFor(button)) popup->ShowTip(tip, button, nullptr);
}

void StartupTipViews::TipNoNetwork(const std::string&, Callback yes, Callback no) {
  Callback other = orQuit(std::move(no));
  if (PopupPanel* popup = popupFor(other)) popup->ShowTip(LanguageConfig::neterror, std::move(yes), other);
}

void StartupTipViews::TipWriteFileError(const std::string&, Callback yes, Callback no) {
  Callback other = orQuit(std::move(no));
  if (PopupPanel* popup = popupFor(other)) popup->ShowTip(LanguageConfig::writeFileFailed, std::move(yes), other);
}

void StartupTipViews::TipNewAppUpdate(int curVer, int oldVer, std::int64_t, Callback yes, Callback no) {
  // popupFor gets a copy of no with quitting filled in, while the pop-up gets the original: an
  // empty no means quitting if the view cannot be built, but a single button if it is shown.
  if (PopupPanel* popup = popupFor(orQuit(no))) {
    popup->ShowTip(FormatText(LanguageConfig::foundNewVersion, {std::to_string(curVer), std::to_string(oldVer)}),
                   std::move(yes), std::move(no));
  }
}

void StartupTipViews::TipProgress(const std::string& seg, float progress, std::int64_t totalSize, bool hideProgress) {
  LoadingPanel* view = LoadingPanel::Singleton();
  if (!view) return;
  // A total of 0 upstream gives NaN; a non-finite progress reads as none.
  const float p = std::isfinite(progress) ? std::min(progress, 1.0f) : 0.0f;
  // With progress 0.5 and a total of 2097152 bytes this passes 1024 and 2048 kilobytes as {0} and
  // {1}.
  auto sized = [&](const std::string& pattern) {
    return FormatText(pattern, {NumberText(p * static_cast<float>(totalSize) / 1024.0f), NumberText(kb(totalSize))});
  };
  if (seg == "ApplicationUpdater") {
    // At zero, or after a non-finite value, the plain text is shown without sizes; hideProgress
    // affects only the bar here, whereas the next branch also drops the sizes.
    view->ShowTip(p <= 0 ? LanguageConfig::downloadNewVersion : sized(LanguageConfig::downloadNewVersionParam));
    view->SetProgress(hideProgress ? -1 : p);
  } else if (seg == "ForceFileList") {
    if (hideProgress) {
      view->ShowTip(LanguageConfig::loadingRes);
      view->SetProgress(-1);
    } else {
      view->ShowTip(sized(LanguageConfig::updatingResParam));
      view->SetProgress(p);
    }
  } else if (seg == "VersionConfig") {
    view->ShowTip(LanguageConfig::checkForUpdate);
    view->SetProgress(-1);
  }
}

void StartupTipViews::TipForceResUpdate(const std::string&, const std::string& tip, std::int64_t size,
                                        Callback callback) {
  Callback quit = orQuit(nullptr);
  if (PopupPanel* popup = popupFor(quit))
    popup->ShowTip(FormatText(forcedUpdateText(tip), {NumberText(kb(size))}), std::move(callback), quit);
}

void StartupTipViews::DisposeView() {
  // Each Dispose also bars a rebuild, so a late question finds no view with disposed() set, and
  // none of its answers is run.
  LanguagePanel::Dispose();
  LoadingPanel::Dispose();
  PopupPanel::Dispose();
}

void StartupTipViews::quitGame() { engine::Application::quit(); }

}  // namespace harbor
