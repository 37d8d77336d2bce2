#pragma once
// The logging facade every subsystem calls: Debuger::Log / Wrn / Err join their values with ","
// (a null value reads "Null") and record one line. Callable from any thread.

#include <concepts>
#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>

namespace harbor {

enum class DebugKind { Log, Warning, Error };

namespace debuger_detail {

// Text form of one logged value.
void append(std::string& out, std::string_view v);
void append(std::string& out, const char* v);
void append(std::string& out, bool v);
void append(std::string& out, std::nullptr_t);
void append(std::string& out, long long v);
void append(std::string& out, unsigned long long v);
void append(std::string& out, double v);

template <class T>
void appendValue(std::string& out, const T& v) {
  if constexpr (std::is_same_v<T, bool>) {
    append(out, v);
  } else if constexpr (std::is_integral_v<T> && std::is_signed_v<T>) {
    append(out, static_cast<long long>(v));
  } else if constexpr (std::is_integral_v<T>) {
    append(out, static_cast<unsigned long long>(v));
  } else if constexpr (std::is_floating_point_v<T>) {
    append(out, static_cast<double>(v));
  } else if constexpr (std::is_pointer_v<T> && !std::is_convertible_v<T, const char*>) {
    if (v == nullptr) append(out, nullptr);
    else appendValue(out, *v);
  } else {
    append(out, v);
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

class Debuger {
 public:
  template <class... Args>
  static void Log(const Args&... args) { record(DebugKind::Log, debuger_detail::join(args...)); }
  template <class... Args>
  static void Wrn(const Args&... args) { record(DebugKind::Warning, debuger_detail::join(args...)); }
  template <class... Args>
  static void Err(const Args&... args) { record(DebugKind::Error, debuger_detail::join(args...)); }

  // One already-joined line of the given kind.
  static void record(DebugKind kind, std::string text);
};

}  // namespace harbor
