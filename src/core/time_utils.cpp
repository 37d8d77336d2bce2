/*
 * Supplies the current time and formats times and durations as text. setServerTime stores a server
 * time together with the real-time reading at that moment, and currentMilliseconds adds the real
 * time elapsed since, or falls back to the device clock. The date functions build on that value or
 * on a given one, adding a fixed eight hours or the device's offset where needed. The duration
 * texts are split by integer division and assembled by compositeFormat. Clock sources and epochs
 * are atomic and the server pair has a lock, so readers may run on several threads.
 */
#include "core/time_utils.h"

#include <atomic>
#include <chrono>
#include <ctime>
#include <initializer_list>
#include <mutex>
#include <stdexcept>
#include <vector>

namespace harbor {
namespace {

// 64-bit sums that wrap as the scripts' integers do, whatever server time they give.
std::int64_t wrapAdd(std::int64_t a, std::int64_t b) {
  // Signed overflow is undefined in C++, so the sum is made in unsigned arithmetic, where the
  // largest value plus 1 wraps to the smallest.
  return static_cast<std::int64_t>(static_cast<std::uint64_t>(a) + static_cast<std::uint64_t>(b));
}
std::int64_t wrapSub(std::int64_t a, std::int64_t b) {
  return static_cast<std::int64_t>(static_cast<std::uint64_t>(a) - static_cast<std::uint64_t>(b));
}

std::int64_t systemUnixMs() {
  using namespace std::chrono;
  return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

const std::chrono::steady_clock::time_point kStartUp = std::chrono::steady_clock::now();

std::int64_t steadyRealTimeMs() {
  using namespace std::chrono;
  return duration_cast<milliseconds>(steady_clock::now() - kStartUp).count();
}

std::atomic<std::int64_t (*)()> gUnixMs{&systemUnixMs};
std::atomic<std::int64_t (*)()> gRealTimeMs{&steadyRealTimeMs};

// mDeltaTime and mOffsetTime, written together.
std::mutex gServerLock;
// Server time 1000000 set at real time 5000 reads as 1003000 at real time 8000. A zero mDeltaTime
// means no server time yet.
std::int64_t mDeltaTime = 0;
std::int64_t mOffsetTime = 0;

// The device's offset from UTC, in milliseconds, at the instant unixMs.
std::int64_t localOffsetMs(std::int64_t unixMs) {
  // Rounds down for moments before 1970 too: -1 ms gives second -1, where plain division would
  // give 0.
  std::time_t t = static_cast<std::time_t>(unixMs >= 0 ? unixMs / 1000 : (unixMs - 999) / 1000);
  std::tm local{};
  if (!localtime_r(&t, &local)) return 0;
  return static_cast<std::int64_t>(local.tm_gmtoff) * 1000;
}

// mEpochLocal: the Unix epoch as local wall time. mEpochUtc: 1970-01-01 00:00 local, as UTC.
struct Epochs {
  std::atomic<std::int64_t> localMs{0};
  std::atomic<std::int64_t> utcMs{0};

  Epochs() { compute(); }
  // In a zone that was at UTC+8 in 1970, localMs becomes 28800000 and utcMs becomes -28800000. The
  // tm_isdst of -1 leaves it to mktime to decide whether daylight saving applied.
  void compute() {
    tzset();
    localMs.store(localOffsetMs(0));
    std::tm midnight{};
    midnight.tm_year = 70;
    midnight.tm_mon = 0;
    midnight.tm_mday = 1;
    midnight.tm_isdst = -1;
    const std::time_t t = mktime(&midnight);
    // mktime answers -1 both for failure and for 23:59:59 UTC; either way the offset form holds.
    utcMs.store(static_cast<std::int64_t>(t) * 1000);
  }
};

Epochs& epochs() {
  static Epochs e;  // first use fixes the time zone
  return e;
}

std::string leadingZero(std::int64_t v, bool pad) { return pad ? "0" + std::to_string(v) : std::to_string(v); }
std::string twoDigits(std::int64_t v) { return leadingZero(v, v < 10); }

}  // namespace

// Copies plain text and replaces each placeholder in one pass. With the argument "ab", "{0,5}"
// gives three spaces and then ab, while "{0,-5}" puts the spaces after it. Inserted text is not
// scanned again, so braces inside an argument are harmless.
std::string compositeFormat(std::string_view f, std::initializer_list<std::string_view> args) {
  const std::vector<std::string_view> values(args);
  std::string out;
  const std::size_t n = f.size();
  // Throws on each call, so the code after a fail() may rely on the tested condition.
  auto fail = [&] { throw std::invalid_argument("Failed to format '" + std::string(f) + "': malformed format."); };
  for (std::size_t i = 0; i < n;) {
    const char c = f[i];
    if (c == '}') {
      if (i + 1 < n && f[i + 1] == '}') { out += '}'; i += 2; continue; }
      fail();
    }
    if (c != '{') { out += c; ++i; continue; }
    if (i + 1 < n && f[i + 1] == '{') { out += '{'; i += 2; continue; }
    ++i;
    std::size_t index = 0;
    if (i >= n || f[i] < '0' || f[i] > '9') fail();
    while (i < n && f[i] >= '0' && f[i] <= '9') {
      index = index * 10 + static_cast<std::size_t>(f[i] - '0');
      // Checked at each digit, so a long run of digits is refused before the number can overflow.
      if (index > 1000000) fail();
      ++i;
    }
    while (i < n && f[i] == ' ') ++i;
    long width = 0;
    bool left = false;
    if (i < n && f[i] == ',') {
      ++i;
      while (i < n && f[i] == ' ') ++i;
      if (i < n && f[i] == '-') { left = true; ++i; }
      if (i >= n || f[i] < '0' || f[i] > '9') fail();
      while (i < n && f[i] >= '0' && f[i] <= '9') {
        width = width * 10 + (f[i] - '0');
        if (width > 1000000) fail();
        ++i;
      }
      while (i < n && f[i] == ' ') ++i;
    }
    if (i < n && f[i] == ':') {
      while (i < n && f[i] != '}') ++i;  // a format string means nothing to a text argument
    }
    if (i >= n || f[i] != '}') fail();
    ++i;
    if (index >= values.size()) fail();
    const std::string_view v = values[index];
    // The comparison comes first because an unsigned subtraction would wrap for a text longer than
    // the width. Width counts bytes, so a UTF-8 character such as 天 takes three.
    const std::size_t pad = static_cast<std::size_t>(width) > v.size() ? static_cast<std::size_t>(width) - v.size() : 0;
    if (!left) out.append(pad, ' ');
    out += v;
    if (left) out.append(pad, ' ');
  }
  return out;
}

void TimeUtils::setServerTime(std::int64_t serverTime) {
  const std::int64_t now = gRealTimeMs.load()();
  // Both values change under one lock, so a reader cannot pair a new server time with an old
  // offset.
  std::lock_guard lock(gServerLock);
  mDeltaTime = serverTime;
  mOffsetTime = now;
}

std::int64_t TimeUtils::currentMilliseconds(bool utc, bool clientLocal) {
  std::int64_t delta, offset;
  {
    std::lock_guard lock(gServerLock);
    delta = mDeltaTime;
    offset = mOffsetTime;
  }
  if (delta == 0 || clientLocal) {
    const std::int64_t device = gUnixMs.load()();
    if (!utc) return device;
    // In a zone at UTC+8 both now and in 1970, this is the device time plus 16 hours: 8 from the
    // local offset and 8 from subtracting the negative epoch.
    return wrapSub(wrapAdd(device, localOffsetMs(device)), epochs().utcMs.load());
  }
  // The utc flag has no effect once server time is in use.
  return wrapSub(wrapAdd(delta, gRealTimeMs.load()()), offset);
}

DateTime TimeUtils::currentServerDateTime() { return DateTime{}.AddMilliseconds(currentMilliseconds(false, false)); }

DateTime TimeUtils::currentServerDateTime2() { return currentServerDateTime().AddHours(8); }

DateTime TimeUtils::currentServerToLocalTime() {
  const DateTime utc = currentServerDateTime();
  // The offset is looked up for the server's moment, so daylight saving follows that date and not
  // the device clock.
  return utc.AddMilliseconds(localOffsetMs(utc.ms));
}

DateTime TimeUtils::epochMsToDateTime(std::int64_t ms, bool isAdd) {
  const DateTime at = DateTime{}.AddMilliseconds(ms);
  return isAdd ? at.AddHours(8) : at;
}

std::string TimeUtils::TimeToString(std::int64_t time) { return epochMsToDateTime(time, true).ToString("yy-MM-dd"); }

std::string TimeUtils::TimeToString(std::int64_t time, std::string_view str) {
  // Works in two stages: "{0}/{1}" first becomes the pattern "yy/MM", which then formats the date.
  return epochMsToDateTime(time, true).ToString(compositeFormat(str, {"yy", "MM", "dd"}));
}

std::string TimeUtils::TimeToStringFormat(std::int64_t time, std::string_view str) {
  return epochMsToDateTime(time, true).ToString(compositeFormat(str, {"yyyy", "MM", "dd"}));
}

// Positive for a time already past, negative for one still to come.
std::int64_t TimeUtils::CalculateDelta(std::int64_t time) { return wrapSub(currentMilliseconds(false, false), time); }

// 3725 seconds gives "01:02:05". The 36000 limit is ten hours, below which the hour gets its zero;
// hours do not roll over into days.
std::string TimeUtils::FormatTime(int s) {
  const int hours = s / 3600;
  const std::string h = leadingZero(hours, s < 36000);
  const std::string m = twoDigits(s / 60 - hours * 60);
  const std::string sec = twoDigits(s % 60);
  return compositeFormat("{0}:{1}:{2}", {h, m, sec});
}

// Minutes run on past the hour: 3725 seconds gives "62:05". The 600 limit is ten minutes.
std::string TimeUtils::FormatTime2(int s) {
  const std::string m = leadingZero(s / 60, s < 600);
  const std::string sec = twoDigits(s % 60);
  return compositeFormat("{0}:{1}", {m, sec});
}

// Leftover seconds are dropped: 3725 with "{0}h{1}m" gives "01h02m". A placeholder above {1} makes
// compositeFormat throw.
std::string TimeUtils::FormatTime3(int s, std::string_view format) {
  const int hours = s / 3600;
  const std::string h = leadingZero(hours, s < 36000);
  const std::string m = twoDigits(s / 60 - hours * 60);
  return compositeFormat(format, {h, m});
}

std::string TimeUtils::FormatTime4(int s) { return FormatTime4(s, "天"); }

// 90061 seconds gives "1天:01:01:01" with 天 as strDay. The day count is not padded, and the hours
// come from the remainder within the day.
std::string TimeUtils::FormatTime4(int s, std::string_view strDay) {
  const int inDay = s % 86400;
  const std::string d = std::to_string(s / 86400);
  const std::string h = leadingZero(inDay / 3600, inDay < 36000);
  const std::string m = twoDigits(s / 60 - (s / 3600) * 60);
  const std::string sec = twoDigits(s % 60);
  return compositeFormat("{0}{4}:{1}:{2}:{3}", {d, h, m, sec, strDay});
}

// A server time set earlier keeps the offset read from the old real-time source, so give it again
// after swapping that source.
void TimeUtils::setSources(Sources sources) {
  gUnixMs.store(sources.unixMs ? sources.unixMs : &systemUnixMs);
  gRealTimeMs.store(sources.realTimeMs ? sources.realTimeMs : &steadyRealTimeMs);
}

void TimeUtils::refreshTimeZone() { epochs().compute(); }

}  // namespace harbor
