#pragma once
// A level-masked logger writing tagged lines to the engine's console log. The mask starts at
// Print, so only print lines appear until the scripts widen it. Safe from any thread.

#include <atomic>
#include <string>
#include <string_view>
#include <vector>

namespace harbor {

class Logger {
 public:
  enum class Level : int { None = 0, Log = 1, Error = 2, Warning = 4, Print = 8, All = 16 };

  // The mask, read and written like a property: Logger::CurLevel() / Logger::CurLevel(level),
  // or Logger::CurLevel = level and Level l = Logger::CurLevel.
  class LevelCell {
   public:
    Level operator()() const { return m_level.load(std::memory_order_relaxed); }
    void operator()(Level level) { m_level.store(level, std::memory_order_relaxed); }
    LevelCell& operator=(Level level) {
      (*this)(level);
      return *this;
    }
    operator Level() const { return (*this)(); }

   private:
    std::atomic<Level> m_level{Level::Print};
  };
  static LevelCell CurLevel;

  static void log(std::string_view text);
  static void err(std::string_view text);
  static void wrn(std::string_view text);
  static void print(std::string_view text);
  // The texts joined with ",".
  static void log(const std::vector<std::string>& texts);
  static void err(const std::vector<std::string>& texts);
  static void wrn(const std::vector<std::string>& texts);
  static void print(const std::vector<std::string>& texts);

  // The mask is All, or holds every bit of level.
  static bool canOutput(Level level);
  // Now in the general date-time form ("12/31/2026 3:04:05 PM"), local or UTC.
  static std::string currentTime(bool utc = false);
};

inline Logger::LevelCell Logger::CurLevel;

constexpr Logger::Level operator|(Logger::Level a, Logger::Level b) {
  return static_cast<Logger::Level>(static_cast<int>(a) | static_cast<int>(b));
}

}  // namespace harbor
