/*
 * Turns text into time-stamped, tagged lines on the engine console when the mask lets their level
 * through. The list overloads join their texts and pass the result to the single-text ones, which
 * test the mask, build the line and write it. The mask is read afresh at each test, so a change
 * needs no other step to take effect.
 */
#include "core/logger.h"

#include <chrono>
#include <cstdio>
#include <ctime>

#include "platform/engine/console_log.h"

namespace harbor {
namespace {

std::string joined(const std::vector<std::string>& texts) {
  std::string out;
  for (size_t i = 0; i < texts.size(); ++i) {
    if (i) out += ',';
    out += texts[i];
  }
  return out;
}

std::string line(std::string_view open, std::string_view text, std::string_view tag, std::string_view close) {
  std::string out;
  out.reserve(open.size() + text.size() + 40);
  out += open;
  out += text;
  out += "--[";
  out += Logger::currentTime();
  out += "][";
  out += tag;
  out += "]";
  out += close;
  return out;
}

}  // namespace

bool Logger::canOutput(Level level) {
  int cur = static_cast<int>(CurLevel());
  int bits = static_cast<int>(level);
  // All is matched by equality, not as a bit. A mask of Error|Warning (6) passes Error (2 & 6 ==
  // 2) and refuses Print (8 & 6 == 0).
  return cur == static_cast<int>(Level::All) || (bits & cur) == bits;
}

std::string Logger::currentTime(bool utc) {
  std::time_t t = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
  std::tm tm{};
  if (utc) gmtime_r(&t, &tm);
  else localtime_r(&t, &tm);
  // Hours 0 and 12 both show as 12, told apart by AM or PM; 15 becomes 3.
  int hour12 = tm.tm_hour % 12 == 0 ? 12 : tm.tm_hour % 12;
  char text[48];
  std::snprintf(text, sizeof text, "%d/%d/%d %d:%02d:%02d %s", tm.tm_mon + 1, tm.tm_mday, tm.tm_year + 1900, hour12,
                tm.tm_min, tm.tm_sec, tm.tm_hour < 12 ? "AM" : "PM");
  return text;
}

void Logger::print(std::string_view text) {
  if (canOutput(Level::Print)) engine::ConsoleLog::info(line("<color=green>", text, "PRINT", "</color>"));
}
void Logger::log(std::string_view text) {
  if (canOutput(Level::Log)) engine::ConsoleLog::info(line("<color=white>", text, "LOG", "</color>"));
}
void Logger::err(std::string_view text) {
  if (canOutput(Level::Error)) engine::ConsoleLog::error(line("<color=red>", text, "ERR", "</color>"));
}
void Logger::wrn(std::string_view text) {
  if (canOutput(Level::Warning)) engine::ConsoleLog::warning(line("", text, "WRN", ""));
}

void Logger::print(const std::vector<std::string>& texts) {
  // Tested here as well as in the overload called, so a masked level doesn't pay for the join.
  if (canOutput(Level::Print)) print(joined(texts));
}
void Logger::log(const std::vector<std::string>& texts) {
  if (canOutput(Level::Log)) log(joined(texts));
}
void Logger::err(const std::vector<std::string>& texts) {
  if (canOutput(Level::Error)) err(joined(texts));
}
void Logger::wrn(const std::vector<std::string>& texts) {
  if (canOutput(Level::Warning)) wrn(joined(texts));
}

}  // namespace harbor
