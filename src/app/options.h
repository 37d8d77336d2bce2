#pragma once
// The options of the harbor executable and their parsing.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/engine/application.h"
#include "platform/engine/console_log.h"

namespace harbor::app {

// Exit statuses of the executable, each with one clear line on standard error.
enum class ExitStatus : int {
  Ok = 0,              // the scripts quit, or the frame/time limit was reached after the hand-over
  Fatal = 1,           // missing package, unreachable server (cancel), bad script pack, failed hand-over
  Usage = 2,           // bad options
  Maintenance = 3,     // the maintenance text was shown
  RepairRestart = 4,   // a repair order asked for a restart
  AppUpdate = 5,       // an application update was accepted and its install recorded
  LimitBeforeHandOver = 6,  // the frame/time limit ran out before the scripts took over
};

enum class AnswerMode : std::uint8_t { Interactive, Confirm, Cancel };

struct Options {
  std::string packageDir;
  std::string dataDir;      // empty: the per-user folder
  bool freshData = false;   // a new temporary data folder
  engine::RuntimePlatform platform = engine::RuntimePlatform::Android;
  bool debugMode = false;
  std::optional<AnswerMode> answer;  // unset: interactive on a terminal, else confirm
  std::string language;
  std::string server;       // replaces the channel and login prefixes
  std::size_t memoryCap = 0;
  std::int64_t frames = 0;  // 0: no limit
  double seconds = 0;       // 0: no limit
  double fps = 60;
  engine::LogType logLevel = engine::LogType::Warning;
  bool help = false;
};

struct ParseResult {
  Options options;
  std::string error;  // non-empty: the options were not understood
};

ParseResult ParseOptions(const std::vector<std::string>& args);
std::string Usage();

}  // namespace harbor::app
