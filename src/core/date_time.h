#pragma once
// A calendar date and wall-clock time to the millisecond, carrying no time zone of its own
// (what it means, UTC or local, is said by whoever made it). Value type; any thread.
//
// Dates run from 0001-01-01 to 9999-12-31: fromDate with a component out of its range, and an
// addition whose result leaves that span, throw std::out_of_range (scripts reach every member).

#include <compare>
#include <cstdint>
#include <string>
#include <string_view>

namespace harbor {

struct DateTime {
  // Milliseconds since 1970-01-01 00:00 on the same wall clock.
  std::int64_t ms = 0;

  // 0001-01-01 00:00:00.000 and 9999-12-31 23:59:59.999.
  static constexpr std::int64_t kMinMs = -62135596800000;
  static constexpr std::int64_t kMaxMs = 253402300799999;

  static DateTime fromMs(std::int64_t ms) { return DateTime{ms}; }
  static DateTime fromDate(int year, int month, int day, int hour = 0, int minute = 0, int second = 0,
                           int millisecond = 0);

  int Year() const;
  int Month() const;  // 1..12
  int Day() const;    // 1..31
  int Hour() const;
  int Minute() const;
  int Second() const;
  int Millisecond() const;
  int DayOfWeek() const;  // 0 = Sunday
  int DayOfYear() const;  // 1..366

  DateTime AddMilliseconds(std::int64_t delta) const;
  DateTime AddHours(std::int64_t hours) const;

  // Formats with a custom date-time pattern in the invariant culture: y yy yyy yyyy, M MM MMM
  // MMMM, d dd ddd dddd, h hh H HH, m mm, s ss, f.. F.. (fractions), t tt, g (the era "A.D."),
  // ':' and '/', quoted literals, '\' escapes and '%'. Any other character stands for itself.
  std::string ToString(std::string_view format) const;

  friend auto operator<=>(const DateTime&, const DateTime&) = default;
};

}  // namespace harbor
