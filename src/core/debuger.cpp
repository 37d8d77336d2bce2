#include "core/debuger.h"

#include <atomic>
#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <fstream>
#include <mutex>

#include "core/debuger_console.h"
#include "core/logger.h"
#include "platform/engine/application.h"
#include "platform/engine/main_thread.h"
#include "platform/engine/prefs.h"
#include "platform/engine/scene_object.h"
#include "platform/engine/world.h"

namespace harbor {
namespace debuger_detail {
namespace {

// Shortest round-trip digits, laid out the way the scripts' runtime prints a number: fixed
// notation unless the decimal exponent is at least `precision` or below -4.
template <class F>
void appendFloating(std::string& out, F v, int precision) {
  if (std::isnan(v)) {
    out += "NaN";
    return;
  }
  if (std::isinf(v)) {
    out += v < 0 ? "-Infinity" : "Infinity";
    return;
  }
  if (v == 0) {
    out += '0';
    return;
  }
  char buf[64];
  auto result = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::scientific);
  std::string_view sci(buf, static_cast<size_t>(result.ptr - buf));  // "-d.ddde+XX"
  bool negative = sci.front() == '-';
  if (negative) sci.remove_prefix(1);
  size_t e = sci.find('e');
  std::string digits;
  for (char c : sci.substr(0, e))
    if (c != '.') digits += c;
  int exponent = 0;
  std::from_chars(sci.data() + e + 1 + (sci[e + 1] == '+'), sci.data() + sci.size(), exponent);
  if (negative) out += '-';
  if (exponent >= precision || exponent < -4) {
    out += digits[0];
    if (digits.size() > 1) {
      out += '.';
      out.append(digits, 1);
    }
    out += exponent < 0 ? "E-" : "E+";
    int magnitude = exponent < 0 ? -exponent : exponent;
    if (magnitude < 10) out += '0';
    out += std::to_string(magnitude);
  } else if (exponent < 0) {
    out += "0.";
    out.append(static_cast<size_t>(-exponent - 1), '0');
    out += digits;
  } else {
    size_t whole = static_cast<size_t>(exponent) + 1;
    if (digits.size() <= whole) {
      out += digits;
      out.append(whole - digits.size(), '0');
    } else {
      out.append(digits, 0, whole);
      out += '.';
      out.append(digits, whole);
    }
  }
}

}  // namespace

void append(std::string& out, std::string_view v) { out += v; }
void append(std::string& out, const char* v) { out += v ? v : "Null"; }
void append(std::string& out, bool v) { out += v ? "True" : "False"; }
void append(std::string& out, char v) { out += v; }
void append(std::string& out, std::nullptr_t) { out += "Null"; }
void append(std::string& out, long long v) {
  char buf[24];
  auto r = std::to_chars(buf, buf + sizeof buf, v);
  out.append(buf, r.ptr);
}
void append(std::string& out, unsigned long long v) {
  char buf[24];
  auto r = std::to_chars(buf, buf + sizeof buf, v);
  out.append(buf, r.ptr);
}
void append(std::string& out, float v) { appendFloating(out, v, 7); }
void append(std::string& out, double v) { appendFloating(out, v, 15); }

}  // namespace debuger_detail

namespace {

// Lines recorded on other threads, waiting for the main thread.
constexpr size_t kMaxPending = 100000;
std::mutex g_pendingMutex;
std::vector<std::pair<DebugKind, std::string>> g_pending;
size_t g_dropped = 0;
std::atomic<bool> g_hasPending{false};

engine::LogType logTypeOf(DebugKind kind) {
  switch (kind) {
    case DebugKind::Log: return engine::LogType::Info;
    case DebugKind::Warning: return engine::LogType::Warning;
    case DebugKind::Error: return engine::LogType::Error;
  }
  return engine::LogType::Info;
}

// 100-nanosecond units since 0001-01-01 in local time, as the platform counts "ticks".
long long localTicks() {
  using namespace std::chrono;
  auto now = system_clock::now();
  std::time_t t = system_clock::to_time_t(now);
  std::tm local{};
  localtime_r(&t, &local);
  long long unix100ns = duration_cast<nanoseconds>(now.time_since_epoch()).count() / 100;
  constexpr long long kUnixEpochTicks = 621355968000000000LL;
  return kUnixEpochTicks + unix100ns + static_cast<long long>(local.tm_gmtoff) * 10000000LL;
}

}  // namespace

void Debuger::record(DebugKind kind, std::string text) {
  if (!engine::isMainThread()) {
    bool post = false;
    {
      std::lock_guard lock(g_pendingMutex);
      if (g_pending.size() >= kMaxPending) {
        ++g_dropped;
        return;
      }
      post = g_pending.empty();
      g_pending.emplace_back(kind, std::move(text));
      g_hasPending.store(true, std::memory_order_release);
    }
    if (post) engine::postToMainThread(&Debuger::flushPending);
    return;
  }
  flushPending();
  recordOnMain(kind, std::move(text));
}

void Debuger::flushPending() {
  if (!g_hasPending.load(std::memory_order_acquire)) return;
  std::vector<std::pair<DebugKind, std::string>> lines;
  size_t dropped = 0;
  {
    std::lock_guard lock(g_pendingMutex);
    lines.swap(g_pending);
    dropped = std::exchange(g_dropped, 0);
    g_hasPending.store(false, std::memory_order_release);
  }
  for (auto& [kind, text] : lines) recordOnMain(kind, std::move(text));
  if (dropped)
    recordOnMain(DebugKind::Warning, "Failed to record " + std::to_string(dropped) +
                                         " log lines from other threads: the queue was full.");
}

void Debuger::recordOnMain(DebugKind kind, std::string text) {
  createInstance();
  if (logToConsole) engine::ConsoleLog::write(logTypeOf(kind), text);
  if (isLastLogSame(text)) return;
  const engine::Color& color = kind == DebugKind::Error ? colorErr : kind == DebugKind::Warning ? colorWrn : colorLog;
  toLogQueue.emplace_back(std::move(text), color);
  if (toLogQueue.size() > kMaxQueued) toLogQueue.pop_front();
}

bool Debuger::isLastLogSame(const std::string& text) {
  // Compared with the oldest waiting line, not the newest: callers see repeats collapse only
  // once the console has drained its queue.
  if (!toLogQueue.empty()) return toLogQueue.front().first == text;
  if (!logList.empty()) return logList.back().msg == text;
  return false;
}

void Debuger::createInstance() {
  if (!able || instance) return;
  if (engine::Application::isPlaying() && engine::World::current()) {
    getShouldDebug();
    auto object = engine::SceneObject::create("Kem_Debuger");
    if (object) {
      object->dontDestroyOnLoad();
      auto& console = object->addComponent<DebugerConsole>();
      instance = engine::Ref<DebugerConsole>(&console);
      console.setUp();
    }
  }
  logToConsole = true;
}

void Debuger::getShouldDebug() { debugWorking = engine::Prefs::getInt("Debuger_doDebug", -1) > 0; }

void Debuger::setShouldDebug() {
  engine::Prefs::setInt("Debuger_doDebug", 1);
  logToConsole = true;
  debugWorking = true;
}

void Debuger::Enabled(bool value) {
  able = value;
  if (value) {
    createInstance();
  } else if (instance) {
    engine::destroy(&instance->sceneObject());
  }
}

void Debuger::SetTrigger(const std::vector<std::string>& trigger) {
  if (!able) return;
  createInstance();
  if (instance && !trigger.empty()) instance->triggerArr = trigger;
}

void Debuger::AddTrigger(const std::string& gesture, std::function<void(const std::string&)> callback) {
  if (!able) return;
  createInstance();
  if (instance && callback) instance->triggerMap[gesture].push_back(std::move(callback));
}

void Debuger::SetWorking() {
  createInstance();
  if (instance) setShouldDebug();
}

void Debuger::OnSystemLog(const std::string&, const std::string&, engine::LogType) {}

void Debuger::saveLogToDisk() {
  std::string text = engine::Application::identifier() + "\n" + Logger::currentTime() + "\n\n";
  for (const auto& line : logList) {
    text += line.style.textColor == colorErr ? "error:" : line.style.textColor == colorWrn ? "warning:" : "log:";
    text += ">";
    text += line.msg;
    text += "\n";
  }
  std::string folder = engine::Application::isMobilePlatform() ? engine::Application::persistentDataPath().string()
                                                               : engine::Application::dataPath().string();
  std::string path = folder + "/log" + std::to_string(localTicks()) + ".txt";
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  if (file) {
    file.write(text.data(), static_cast<std::streamsize>(text.size()));
    file.flush();
  }
  if (!file) {
    Err("Failed to save the log '" + path + "': cannot write the file.");
    return;
  }
  Log("日志已保存到>" + path);
}

void Debuger::reset() {
  {
    std::lock_guard lock(g_pendingMutex);
    g_pending.clear();
    g_dropped = 0;
    g_hasPending.store(false);
  }
  if (instance) engine::destroyImmediate(&instance->sceneObject());
  able = true;
  logToConsole = false;
  logToGUI = false;
  debugWorking = false;
  instance.reset();
  toLogQueue.clear();
  logList.clear();
}

}  // namespace harbor
