/*
 * Turns the command line into an Options value, or into one error text, and holds the help text.
 * ParseOptions walks the arguments once from left to right, taking values through a local helper
 * and converting numbers with number. It prints nothing and does not exit: main looks at help
 * first, then at the error, and only then starts the run.
 */
#include "app/options.h"

#include <charconv>

namespace harbor::app {

namespace {

// Accepts the text only if from_chars consumes all of it, so "12x", an empty text and a value too
// large for T are refused. T comes from the option's field, which therefore sets the accepted
// range.
template <class T>
bool number(const std::string& text, T& out) {
  const char* end = text.data() + text.size();
  auto [ptr, ec] = std::from_chars(text.data(), end, out);
  return ec == std::errc() && ptr == end;
}

}  // namespace

// The defaults and statuses are written out by hand, so a change to Options, ExitStatus or the
// parser needs the same change here.
std::string Usage() {
  return R"(usage: harbor --package DIR [options]

Starts the client from a package folder: brings it up to date from the update server and hands
over to the game's scripts. The start-up views are drawn on the terminal (standard output); the
log goes to standard error.

options:
  --package DIR        the package folder (what ships in the application)
  --data DIR           the data folder (default: $XDG_DATA_HOME/harbor or ~/.local/share/harbor)
  --fresh-data         use a new temporary data folder
  --platform KIND      android (default), ios, linux or editor
  --debug              debug mode: no start-up road, hand over at once
  --answer POLICY      interactive, confirm or cancel (default: interactive on a terminal, else confirm)
  --language NAME      the language a language choice takes
  --server URL         update-server address replacing the channel and login prefixes of the profile
  --memory-cap BYTES   memory cap of the script state (default: none)
  --frames N           stop after N frames
  --seconds S          stop after S seconds
  --fps N              frames a second (default 60)
  --log-level LEVEL    info, warning (default), error or none
  --help               this text

exit statuses:
  0  the scripts quit (or the frame/time limit was reached after the hand-over)
  1  fatal error: missing package, unreachable server answered with cancel, bad script pack,
     failed hand-over, or a quit before the hand-over
  2  bad options
  3  maintenance: the server's maintenance text was shown
  4  repair: a repair order was applied and asks for a restart
  5  application update accepted: its install was handed to the system
  6  the frame or time limit ran out before the hand-over
)";
}

ParseResult ParseOptions(const std::vector<std::string>& args) {
  ParseResult r;
  Options& o = r.options;
  // Stops at the first error, so a --help placed after a bad option is not reached. A repeated
  // option overwrites the earlier one.
  for (size_t i = 0; i < args.size() && r.error.empty(); ++i) {
    const std::string& a = args[i];
    // Takes the next argument whatever it looks like: "--data --debug" names a data folder
    // "--debug" and does not turn on debug mode.
    auto value = [&](std::string& out) {
      if (i + 1 >= args.size()) {
        r.error = a + " needs a value";
        return false;
      }
      out = args[++i];
      return true;
    };
    std::string v;
    if (a == "--help" || a == "-h") {
      o.help = true;
    } else if (a == "--package") {
      value(o.packageDir);
    } else if (a == "--data") {
      value(o.dataDir);
    } else if (a == "--fresh-data") {
      o.freshData = true;
    } else if (a == "--debug") {
      o.debugMode = true;
    } else if (a == "--platform") {
      // The break leaves the argument loop. Going on with an empty v would replace "needs a value"
      // with the unknown-platform text.
      if (!value(v)) break;
      if (v == "android") o.platform = engine::RuntimePlatform::Android;
      else if (v == "ios") o.platform = engine::RuntimePlatform::IPhone;
      else if (v == "linux") o.platform = engine::RuntimePlatform::LinuxPlayer;
      else if (v == "editor") o.platform = engine::RuntimePlatform::Editor;
      else r.error = "unknown platform: " + v;
    } else if (a == "--answer") {
      if (!value(v)) break;
      if (v == "interactive") o.answer = AnswerMode::Interactive;
      else if (v == "confirm") o.answer = AnswerMode::Confirm;
      else if (v == "cancel") o.answer = AnswerMode::Cancel;
      else r.error = "unknown answer policy: " + v;
    } else if (a == "--language") {
      value(o.language);
    } else if (a == "--server") {
      // Ends a non-empty address with a slash, so "host/a" becomes "host/a/", while an empty one
      // stays empty.
      if (value(o.server) && !o.server.empty() && o.server.back() != '/') o.server += '/';
    } else if (a == "--memory-cap") {
      // The field is unsigned, so from_chars already refuses a minus sign; --frames is signed and
      // needs its own test below.
      if (value(v) && !number(v, o.memoryCap)) r.error = "bad --memory-cap: " + v;
    } else if (a == "--frames") {
      if (value(v) && (!number(v, o.frames) || o.frames < 0)) r.error = "bad --frames: " + v;
    } else if (a == "--seconds") {
      // Written as a negated comparison because from_chars also reads "nan", for which seconds >=
      // 0 is false; a test for seconds < 0 would let it through.
      if (value(v) && (!number(v, o.seconds) || !(o.seconds >= 0))) r.error = "bad --seconds: " + v;
    } else if (a == "--fps") {
      // The same negated form refuses "nan", and the upper bound refuses "inf". RunHarbor divides
      // by this value.
      if (value(v) && (!number(v, o.fps) || !(o.fps > 0 && o.fps <= 1000))) r.error = "bad --fps: " + v;
    } else if (a == "--log-level") {
      if (!value(v)) break;
      if (v == "info") o.logLevel = engine::LogType::Info;
      else if (v == "warning") o.logLevel = engine::LogType::Warning;
      else if (v == "error") o.logLevel = engine::LogType::Error;
      else if (v == "none") o.logLevel = static_cast<engine::LogType>(3);
      else r.error = "unknown log level: " + v;
    } else {
      r.error = "unknown option: " + a;
    }
  }
  // Checked after the loop because --package may stand anywhere; an earlier error is kept, and
  // --help needs no package.
  if (r.error.empty() && !o.help && o.packageDir.empty()) r.error = "--package is needed";
  return r;
}

}  // namespace harbor::app
