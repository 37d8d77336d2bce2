#pragma once
// The engine's console log: where every line of the host ends up. Safe from any thread.
// Tests replace the output with a LogCapture to read what was written.

#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace harbor::engine {

enum class LogType { Info, Warning, Error };

struct LogEntry {
  LogType type;
  std::string text;
};

class ConsoleLog {
 public:
  static void write(LogType type, std::string_view text);
  static void info(std::string_view text) { write(LogType::Info, text); }
  static void warning(std::string_view text) { write(LogType::Warning, text); }
  static void error(std::string_view text) { write(LogType::Error, text); }
  // Lines below `level` are dropped before they reach stderr (a capture still records every
  // line); Info, the default, lets every line through.
  static void setLevel(LogType level);
};

// While alive, every console line is recorded here instead of going to stderr.
// One capture at a time; the newest one wins and the previous one is restored on destruction.
class LogCapture {
 public:
  LogCapture();
  ~LogCapture();
  LogCapture(const LogCapture&) = delete;
  LogCapture& operator=(const LogCapture&) = delete;

  std::vector<LogEntry> entries() const;
  std::vector<std::string> texts(LogType type) const;
  bool contains(std::string_view fragment) const;
  size_t count(LogType type) const;
  void clear();

 private:
  friend class ConsoleLog;
  void add(LogType type, std::string_view text);

  mutable std::mutex m_mutex;
  std::vector<LogEntry> m_entries;
  LogCapture* m_previous = nullptr;
};

}  // namespace harbor::engine
