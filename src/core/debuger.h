#pragma once
// The logging facade every subsystem calls: Debuger::Log / Wrn / Err join their values with ","
// (a null value reads "Null") and record one line: to the engine's console log once logging is
// on, and to the list of the on-screen debug console. Callable from any thread: lines from other
// threads are queued and recorded on the main thread, in order, at its next frame (or its next
// Debuger call). Everything else here is main-thread only.
// The spelling "Debuger" is the scripts' name for this facade and is kept as they call it.

#include <concepts>
#include <cstddef>
#include <deque>
#include <functional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "platform/engine/color.h"
#include "platform/engine/console_log.h"
#include "platform/engine/gui.h"
#include "platform/engine/ref.h"

namespace harbor {

enum class DebugKind { Log, Warning, Error };

class DebugerConsole;

namespace debuger_detail {

// Text form of one logged value. Numbers read as the scripts' runtime prints them: integers in
// decimal, floating values with the fewest digits that read back to the same value ("0.1",
// "3", "1E+20", "1E-05"), "NaN", "Infinity", "-Infinity".
void append(std::string& out, std::string_view v);
void append(std::string& out, const char* v);
void append(std::string& out, bool v);
void append(std::string& out, char v);
void append(std::string& out, std::nullptr_t);
void append(std::string& out, long long v);
void append(std::string& out, unsigned long long v);
void append(std::string& out, float v);
void append(std::string& out, double v);

template <class T>
void appendValue(std::string& out, const T& v) {
  if constexpr (std::is_same_v<T, bool> || std::is_same_v<T, char> || std::is_same_v<T, float> ||
                std::is_same_v<T, double> || std::is_same_v<T, std::nullptr_t>) {
    append(out, v);
  } else if constexpr (std::is_same_v<T, long double>) {
    append(out, static_cast<double>(v));
  } else if constexpr (std::is_enum_v<T>) {
    appendValue(out, static_cast<std::underlying_type_t<T>>(v));
  } else if constexpr (std::is_integral_v<T> && std::is_signed_v<T>) {
    append(out, static_cast<long long>(v));
  } else if constexpr (std::is_integral_v<T>) {
    append(out, static_cast<unsigned long long>(v));
  } else if constexpr (std::is_convertible_v<const T&, std::string_view> && !std::is_pointer_v<T>) {
    append(out, std::string_view(v));
  } else if constexpr (std::is_pointer_v<T> && std::is_convertible_v<T, const char*>) {
    append(out, static_cast<const char*>(v));
  } else if constexpr (std::is_pointer_v<T> && !std::is_void_v<std::remove_pointer_t<T>>) {
    if (v == nullptr) append(out, nullptr);
    else appendValue(out, *v);
  } else if constexpr (requires { { v.ToString() } -> std::convertible_to<std::string>; }) {
    append(out, std::string(v.ToString()));
  } else {
    static_assert(sizeof(T) == 0, "Debuger cannot write a value of this type");
  }
}

template <class... Args>
std::string join(const Args&... args) {
  std::string out;
  bool first = true;
  ((out += first ? "" : ",", first = false, appendValue(out, args)), ...);
  return out;
}

}  // namespace debuger_detail

// One line of the console.
struct DebugInfo {
  std::string msg;
  engine::GuiStyle style;  // font size 18, word wrap, the colour of the line's kind
};

class Debuger {
 public:
  template <class... Args>
  static void Log(const Args&... args) { record(DebugKind::Log, debuger_detail::join(args...)); }
  template <class... Args>
  static void Wrn(const Args&... args) { record(DebugKind::Warning, debuger_detail::join(args...)); }
  template <class... Args>
  static void Err(const Args&... args) { record(DebugKind::Error, debuger_detail::join(args...)); }

  // One already-joined line of the given kind. Any thread.
  static void record(DebugKind kind, std::string text);

  // Writing true creates the console if needed; false destroys the console's scene object.
  static bool Enabled() { return able; }
  static void Enabled(bool value);
  // The unlock gesture (quadrant digits); ignored when empty. Only while Enabled.
  static void SetTrigger(const std::vector<std::string>& trigger);
  // Adds a callback for a gesture ("1,2,3"), recognised while the console is shown. Only while Enabled.
  static void AddTrigger(const std::string& gesture, std::function<void(const std::string&)> callback);
  // Unlocks debug mode (remembered in the player preference "Debuger_doDebug").
  static void SetWorking();
  static bool IsWorking() { return debugWorking; }
  // Accepts an engine log message and does nothing with it.
  static void OnSystemLog(const std::string& message, const std::string& stackTrace, engine::LogType type);
  // Writes the listed lines to "log" + ticks + ".txt"; a failure is logged through Err.
  static void saveLogToDisk();

  // Lines waiting on other threads are recorded now. Main thread; the world's frame does it too.
  static void flushPending();
  // Back to the state at start-up (tests).
  static void reset();

  // Console state (main thread).
  static inline bool able = true;
  static inline bool logToConsole = false;
  static inline bool logToGUI = false;
  static inline bool debugWorking = false;
  static inline engine::Ref<DebugerConsole> instance;
  static inline std::deque<std::pair<std::string, engine::Color>> toLogQueue;
  static inline std::deque<DebugInfo> logList;
  static inline engine::Color colorLog = engine::Color::white();
  static inline engine::Color colorWrn = engine::Color::yellow();
  static inline engine::Color colorErr = engine::Color::red();
  static constexpr int saveLogCout = 908;
  // toLogQueue is only drained while the window is open; beyond this the oldest lines go.
  static constexpr size_t kMaxQueued = 908;

  static void createInstance();
  static void getShouldDebug();
  static void setShouldDebug();
  static bool isLastLogSame(const std::string& text);

 private:
  static void recordOnMain(DebugKind kind, std::string text);
};

}  // namespace harbor
