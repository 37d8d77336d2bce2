#pragma once
// The host's clock: once the server's time is given, server epoch milliseconds advanced by the
// device's real time since start-up (a change of the device clock does not move it); before
// that, the device's own clock. Also date conversions (UTC, local, the servers' fixed UTC+8) and
// the duration and date texts of the scripts. All static; every reader may run on any thread.

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

#include "core/date_time.h"

namespace harbor {

class TimeUtils {
 public:
  // Server time in epoch milliseconds, from a login or heartbeat reply. 0 counts as not given.
  static void setServerTime(std::int64_t serverTime);

  // clientLocal, or no server time yet: the device clock. utc false gives Unix milliseconds;
  // utc true gives local wall time minus 1970-01-01 00:00 local taken as UTC (callers rely on
  // that offset form). Otherwise server time plus real time elapsed since setServerTime.
  static std::int64_t currentMilliseconds(bool utc, bool clientLocal);

  // The date-times below, and the date texts, throw std::out_of_range for a moment outside
  // years 1 to 9999 (DateTime's span).
  static DateTime currentServerDateTime();     // server time as a UTC date-time
  static DateTime currentServerDateTime2();    // the same at the servers' fixed UTC+8
  static DateTime currentServerToLocalTime();  // the same in the device's time zone
  // Epoch milliseconds as a date-time, plus 8 hours when isAdd.
  static DateTime epochMsToDateTime(std::int64_t ms, bool isAdd);

  // "yy-MM-dd" of epochMsToDateTime(time, true).
  static std::string TimeToString(std::int64_t time);
  // str's {0} {1} {2} become "yy" "MM" "dd"; the resulting pattern formats epochMsToDateTime(time,
  // true). Throws std::invalid_argument for a malformed composite format.
  static std::string TimeToString(std::int64_t time, std::string_view str);
  // The same with "yyyy" "MM" "dd".
  static std::string TimeToStringFormat(std::int64_t time, std::string_view str);

  static std::int64_t SecondsToMin(std::int64_t s) { return s / 60; }
  static std::int64_t SecondsToHour(std::int64_t s) { return s / 3600; }
  static std::int64_t MinToHour(std::int64_t m) { return m / 60; }
  static std::int64_t MinToDay(std::int64_t m) { return m / 1440; }
  static std::int64_t HourToDay(std::int64_t h) { return h / 24; }
  static std::int64_t MinToMonth(std::int64_t m) { return (m / 1440) / 30; }

  // currentMilliseconds(false, false) - time.
  static std::int64_t CalculateDelta(std::int64_t time);

  static std::string FormatTime(int seconds);                            // hh:mm:ss
  static std::string FormatTime2(int seconds);                           // mm:ss
  static std::string FormatTime3(int seconds, std::string_view format);  // {0} hours, {1} minutes
  static std::string FormatTime4(int seconds);                           // d天:hh:mm:ss
  static std::string FormatTime4(int seconds, std::string_view strDay);

  // Where the clock reads from; tests replace them. Each must be safe on any thread.
  struct Sources {
    std::int64_t (*unixMs)();         // the device clock, Unix milliseconds
    std::int64_t (*realTimeMs)();     // monotonic milliseconds since start-up
  };
  static void setSources(Sources sources);  // null members select the device's own clocks
  // Takes the device's time zone again for the two epochs (otherwise fixed at first use).
  static void refreshTimeZone();
};

// Fills a composite format ("{0}", "{1,-5}", "{{", "}}") with texts; throws std::invalid_argument
// for a malformed format or an index with no argument.
std::string compositeFormat(std::string_view format, std::initializer_list<std::string_view> args);

}  // namespace harbor
