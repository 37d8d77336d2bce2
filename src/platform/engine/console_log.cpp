/*
 * Sends each console line either to the newest capture or to stderr, with g_sinkMutex guarding the
 * choice, the level and the output. Captures form a stack through m_previous.
 */
#include "platform/engine/console_log.h"

#include <cstdio>

namespace harbor::engine {
namespace {

std::mutex g_sinkMutex;
LogCapture* g_capture = nullptr;
LogType g_level = LogType::Info;

const char* prefixOf(LogType type) {
  switch (type) {
    case LogType::Info: return "";
    case LogType::Warning: return "[warning] ";
    case LogType::Error: return "[error] ";
  }
  return "";
}

}  // namespace

void ConsoleLog::write(LogType type, std::string_view text) {
  std::lock_guard lock(g_sinkMutex);
  if (g_capture) {
    g_capture->add(type, text);
    return;
  }
  // Relies on the enum order: with the level at Warning, Info is dropped while Warning and Error
  // pass.
  if (type < g_level) return;
  // The length is passed because a string_view needn't end in a null.
  std::fprintf(stderr, "%s%.*s\n", prefixOf(type), static_cast<int>(text.size()), text.data());
}

void ConsoleLog::setLevel(LogType level) {
  std::lock_guard lock(g_sinkMutex);
  g_level = level;
}

LogCapture::LogCapture() {
  std::lock_guard lock(g_sinkMutex);
  m_previous = g_capture;
  g_capture = this;
}

LogCapture::~LogCapture() {
  std::lock_guard lock(g_sinkMutex);
  if (g_capture == this) g_capture = m_previous;
}

// Runs with g_sinkMutex held, so the lock order is sink, then capture. Writing to the console
// while holding m_mutex would reverse it and could deadlock.
void LogCapture::add(LogType type, std::string_view text) {
  std::lock_guard lock(m_mutex);
  m_entries.push_back({type, std::string(text)});
}

std::vector<LogEntry> LogCapture::entries() const {
  std::lock_guard lock(m_mutex);
  return m_entries;
}

std::vector<std::string> LogCapture::texts(LogType type) const {
  std::lock_guard lock(m_mutex);
  std::vector<std::string> out;
  for (const auto& e : m_entries)
    if (e.type == type) out.push_back(e.text);
  return out;
}

bool LogCapture::contains(std::string_view fragment) const {
  std::lock_guard lock(m_mutex);
  for (const auto& e : m_entries)
    if (e.text.find(fragment) != std::string::npos) return true;
  return false;
}

size_t LogCapture::count(LogType type) const {
  std::lock_guard lock(m_mutex);
  size_t n = 0;
  // The comparison adds 1 or 0.
  for (const auto& e : m_entries) n += e.type == type;
  return n;
}

void LogCapture::clear() {
  std::lock_guard lock(m_mutex);
  m_entries.clear();
}

}  // namespace harbor::engine
