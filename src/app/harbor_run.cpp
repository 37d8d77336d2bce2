/*
 * Runs the client from parsed options to an exit status. It resolves the package and data folders,
 * fills the process-wide settings, and then creates the world, the script host, the presenter and
 * the launcher object. The frame loop steps the world, draws, and reads what the launcher,
 * StartupManager, Application and Device report to decide whether to go on. Each return goes
 * through finish, which writes the closing line.
 */
#include "app/harbor_run.h"

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <system_error>
#include <thread>

#include "app/script_host.h"
#include "core/debuger.h"
#include "platform/engine/application.h"
#include "platform/engine/console_log.h"
#include "platform/engine/device.h"
#include "platform/engine/world.h"
#include "platform/ui/terminal/terminal_presenter.h"
#include "resources/path_util.h"
#include "startup/game_launcher.h"
#include "startup/startup_manager.h"
#include "startup/startup_tip_views.h"

namespace harbor::app {

namespace fs = std::filesystem;

namespace {

int finish(ExitStatus status, const std::string& line) {
  std::fprintf(stderr, "harbor: %s\n", line.c_str());
  return static_cast<int>(status);
}

// A variable that is set but empty counts as unset, so the choice falls from XDG_DATA_HOME to HOME
// and then to the system's temporary folder.
fs::path perUserDataDir() {
  if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg) return fs::path(xdg) / "harbor";
  if (const char* home = std::getenv("HOME"); home && *home) return fs::path(home) / ".local" / "share" / "harbor";
  return fs::temp_directory_path() / "harbor";
}

fs::path freshDataDir() {
  std::random_device rd;
  for (;;) {
    fs::path p = fs::temp_directory_path() / ("harbor-data-" + std::to_string(rd()));
    std::error_code ec;
    // create_directory returns false without an error when the name is already taken, and the loop
    // then draws another number. A real error gives an empty path, which RunHarbor reports as
    // Fatal.
    if (fs::create_directory(p, ec)) return p;
    if (ec) return {};
  }
}

}  // namespace

int RunHarbor(const Options& o, std::ostream& out) {
  engine::ConsoleLog::setLevel(o.logLevel);
  std::error_code ec;
  const fs::path package = fs::absolute(o.packageDir, ec);
  if (!fs::is_directory(package / "resources", ec))
    return finish(ExitStatus::Fatal, "no package at " + o.packageDir + " (a package folder holds resources/)");
  fs::path data = o.freshData ? freshDataDir() : (o.dataDir.empty() ? perUserDataDir() : fs::path(o.dataDir));
  // create_directories also returns false for a folder that already exists, so the comma drops its
  // result and lets ec alone decide.
  if (data.empty() || (fs::create_directories(data, ec), ec))
    return finish(ExitStatus::Fatal, "cannot use the data folder " + data.string());
  data = fs::absolute(data);
  engine::ConsoleLog::info("harbor: data folder " + data.string());

  engine::Application::setPackagePath(package);
  engine::Application::setDataPath(package);
  engine::Application::setPersistentDataPath(data);
  engine::Application::setPlatform(o.platform);
  engine::Application::setPlaying(true);
  PathUtil::Setup(package.string() + "/", data.string());
  StartupManager::UpdateServer = o.server;

  engine::World world;
  StartupTipViews::Install();
  script::DomainOptions domainOptions;
  domainOptions.memoryCap = o.memoryCap;
  GameLauncher::Host = std::make_shared<BinderScriptHost>(domainOptions);

  ui::terminal::PresenterOptions presenterOptions;
  presenterOptions.tty = isatty(STDOUT_FILENO) != 0;
  // Without --answer, questions are interactive only when standard input and output are both
  // terminals; a pipe on either side gives Confirm.
  const AnswerMode answer = o.answer.value_or(isatty(STDIN_FILENO) && presenterOptions.tty ? AnswerMode::Interactive
                                                                                            : AnswerMode::Confirm);
  presenterOptions.interactive = answer == AnswerMode::Interactive;
  presenterOptions.answer = answer == AnswerMode::Cancel ? ui::terminal::Answer::Cancel : ui::terminal::Answer::Confirm;
  presenterOptions.language = o.language;
  // Declared before the presenter, which may hold its address, so it is destroyed after it.
  ui::terminal::StdinKeys keys;
  ui::terminal::TerminalPresenter presenter(presenterOptions, out, world.clock(),
                                            presenterOptions.interactive ? &keys : nullptr);

  // The first scene: the launcher, configured before it wakes.
  auto object = world.createObject("GameLauncher");
  object->setActive(false);
  GameLauncher& launcher = object->addComponent<GameLauncher>();
  launcher.debugMode = o.debugMode;
  engine::Ref<GameLauncher> launcherRef(&launcher);
  object->setActive(true);

  // ParseOptions keeps fps above 0 and at most 1000, so the division is defined and a frame lasts
  // at least 1 ms.
  const auto frame = std::chrono::duration_cast<std::chrono::steady_clock::duration>(std::chrono::duration<double>(1.0 / o.fps));
  auto next = std::chrono::steady_clock::now();
  const auto began = next;
  for (std::int64_t n = 1;; ++n) {
    world.stepRealTime();
    presenter.frame();
    out.flush();
    GameLauncher* l = launcherRef.get();
    if (l && !l->handOverError.empty()) return finish(ExitStatus::Fatal, "the hand-over failed: " + l->handOverError);
    const bool handedOver = l && l->handedOver;
    if (engine::Application::quitRequested()) {
      if (handedOver) return finish(ExitStatus::Ok, "the scripts quit");
      // A quit before the hand-over takes the most specific cause known: a recorded stop first,
      // then a presenter that gave up, otherwise a plain fatal quit.
      switch (StartupManager::Singleton().stopped) {
        case StartupManager::Stop::Maintenance: return finish(ExitStatus::Maintenance, "maintenance: quit at the maintenance text");
        case StartupManager::Stop::RepairRestart: return finish(ExitStatus::RepairRestart, "repair applied: start again");
        default: break;
      }
      if (presenter.gaveUp()) return finish(ExitStatus::Fatal, "the update server cannot be reached; gave up");
      return finish(ExitStatus::Fatal, "quit before the hand-over");
    }
    // An opened URL ends the run as an accepted update only before the hand-over.
    if (!handedOver && !engine::Device::openedURLs().empty())
      return finish(ExitStatus::AppUpdate, "application update accepted: its install was handed to the system");
    const double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
    // n starts at 1 and is tested after the step, so --frames 1 runs one full frame.
    if ((o.frames > 0 && n >= o.frames) || (o.seconds > 0 && elapsed >= o.seconds)) {
      if (handedOver) return finish(ExitStatus::Ok, "limit reached; the scripts were running");
      return finish(ExitStatus::LimitBeforeHandOver, "limit reached before the hand-over");
    }
    // The deadline moves by whole frames and not from the time of waking, so small oversleeps do
    // not add up. At 50 fps, frames are due 20, 40 and 60 ms after the start.
    next += frame;
    const auto now = std::chrono::steady_clock::now();
    if (next > now) {
      std::this_thread::sleep_until(next);
    } else {
      // A late frame restarts the schedule from now; keeping the old deadlines after a long stall
      // would run a burst of frames without a pause.
      next = now;
    }
  }
}

}  // namespace harbor::app
