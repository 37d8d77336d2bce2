#include "core/debuger.h"

#include <charconv>

#include "platform/engine/console_log.h"

namespace harbor {
namespace debuger_detail {

void append(std::string& out, std::string_view v) { out += v; }
void append(std::string& out, const char* v) { out += v ? v : "Null"; }
void append(std::string& out, bool v) { out += v ? "True" : "False"; }
void append(std::string& out, std::nullptr_t) { out += "Null"; }
void append(std::string& out, long long v) { out += std::to_string(v); }
void append(std::string& out, unsigned long long v) { out += std::to_string(v); }
void append(std::string& out, double v) {
  char buf[32];
  auto [end, ec] = std::to_chars(buf, buf + sizeof buf, v);
  out.append(buf, ec == std::errc() ? end : buf);
}

}  // namespace debuger_detail

void Debuger::record(DebugKind kind, std::string text) {
  switch (kind) {
    case DebugKind::Log: engine::ConsoleLog::info(text); break;
    case DebugKind::Warning: engine::ConsoleLog::warning(text); break;
    case DebugKind::Error: engine::ConsoleLog::error(text); break;
  }
}

}  // namespace harbor
