/*
 * Keeps the current tip object in a function-local slot and hands out either that or a shared
 * silent fallback. Singleton reads the slot on each call, so a later Install takes effect for
 * callers that ask again, while a reference obtained earlier dies with the object it replaced.
 */
#include "startup/startup_tip.h"

#include "core/debuger.h"
#include "platform/engine/application.h"

namespace harbor {
namespace {

std::unique_ptr<StartupTip>& installed() {
  static std::unique_ptr<StartupTip> tip;
  return tip;
}

void runOrQuit(const StartupTip::Callback& callback) {
  if (callback) {
    callback();
  } else {
    engine::Application::quit();
  }
}

}  // namespace

StartupTip& StartupTip::Singleton() {
  static StartupTip silent;
  auto& tip = installed();
  return tip ? *tip : silent;
}

void StartupTip::Install(std::unique_ptr<StartupTip> tip) { installed() = std::move(tip); }

// The silent default: no views exist, so a question takes its "no" path at once.
void StartupTip::ShowLanguageSelect(const engine::JsonNode&, LanguageCallback) {
  Debuger::Wrn("StartupTip: no views installed, language choice skipped");
}
void StartupTip::TipForRestartGame(const std::string&, Callback callback) { runOrQuit(callback); }
void StartupTip::TipNoNetwork(const std::string&, Callback, Callback no) { runOrQuit(no); }
void StartupTip::TipWriteFileError(const std::string&, Callback, Callback no) { runOrQuit(no); }
// Unlike the other questions, an empty no does not quit here: the update is passed over and the
// call simply returns.
void StartupTip::TipNewAppUpdate(int, int, std::int64_t, Callback, Callback no) {
  if (no) no();
}
void StartupTip::TipProgress(const std::string&, float, std::int64_t, bool) {}
void StartupTip::TipForceResUpdate(const std::string&, const std::string&, std::int64_t, Callback) {
  engine::Application::quit();
}
void StartupTip::DisposeView() {}
void StartupTip::quitGame() { engine::Application::quit(); }

}  // namespace harbor
