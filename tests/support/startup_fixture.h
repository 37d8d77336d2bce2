#pragma once
// A fresh start-up run for the start-up tests: a temporary store (package and persistent
// folders, prefs there), a world on virtual time whose scheduler runs the web loader, a
// recording StartupTip installed, every console line (Debuger's included) captured, and every
// start-up holder reset before and after. Header-only; main thread only.

#include <memory>
#include <string>

#include "core/debuger.h"
#include "platform/engine/console_log.h"
#include "platform/engine/prefs.h"
#include "platform/engine/system_language.h"
#include "resources/www_loader.h"
#include "support/http_server.h"
#include "support/recording_startup_tip.h"
#include "support/startup_access.h"
#include "support/store_fixture.h"
#include "support/web_world.h"

namespace harbor::testing {

class StartupFixture : public StoreFixture {
 public:
  StartupFixture() {
    test::ResetStartup();
    engine::Application::setPlaying(true);  // the debug console exists while playing
    Debuger::reset();
    Debuger::logToConsole = true;
    engine::Device::reset();
    engine::Prefs::reload();
    // Virtual time runs faster than the loopback answers: no time-out may cut a fetch short.
    WWWLoader::Singleton().TimeOut = 1e9f;
    WWWLoader::Singleton().UseCache(false);
    auto recorder = std::make_unique<test::RecordingStartupTip>();
    tip = recorder.get();
    StartupTip::Install(std::move(recorder));
  }
  ~StartupFixture() {
    StartupTip::Install(nullptr);
    test::ResetStartup();
    Debuger::reset();
    engine::Device::reset();
  }

  // Every line written so far to the engine's console and error log, and every line the debug
  // console holds or is about to show.
  std::string allLines() const {
    std::string out;
    for (const auto& e : log.entries()) out += e.text + "\n";
    for (const auto& line : Debuger::logList) out += line.msg + "\n";
    for (const auto& [text, color] : Debuger::toLogQueue) out += text + "\n";
    return out;
  }

  static WebWorld& sharedWorld() {
    static WebWorld* world = new WebWorld();
    return *world;
  }

  // Requests of path seen by the server (answered or failed), whatever their query.
  static int requests(const HttpServer& server, const std::string& path) {
    int n = 0;
    for (const auto& t : server.targets()) n += t == path || t.rfind(path + "?", 0) == 0;
    return n;
  }

  engine::LogCapture log;
  // One world for the whole test program: the web loader is a process-wide singleton whose
  // runners live on the scheduler of the world that started them.
  WebWorld& web = sharedWorld();
  test::RecordingStartupTip* tip = nullptr;
};

}  // namespace harbor::testing
