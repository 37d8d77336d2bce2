#include "core/date_time.h"

#include <array>
#include <stdexcept>
#include <string>

namespace harbor {
namespace {

constexpr std::int64_t kMsPerDay = 86400000;

std::int64_t floorDiv(std::int64_t a, std::int64_t b) { return a / b - ((a % b != 0) && ((a < 0) != (b < 0))); }
// a mod b in [0, b) for b > 0; never overflows, whatever a is.
std::int64_t floorMod(std::int64_t a, std::int64_t b) {
  const std::int64_t r = a % b;
  return r < 0 ? r + b : r;
}

// Days since 1970-01-01 of a proleptic Gregorian date (Howard Hinnant's algorithm).
std::int64_t daysFromCivil(std::int64_t y, unsigned m, unsigned d) {
  y -= m <= 2;
  const std::int64_t era = floorDiv(y, 400);
  const unsigned yoe = static_cast<unsigned>(y - era * 400);
  const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + static_cast<std::int64_t>(doe) - 719468;
}

struct Civil {
  std::int64_t year;
  unsigned month, day;
};

Civil civilFromDays(std::int64_t z) {
  z += 719468;
  const std::int64_t era = floorDiv(z, 146097);
  const unsigned doe = static_cast<unsigned>(z - era * 146097);
  const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const unsigned mp = (5 * doy + 2) / 153;
  const unsigned d = doy - (153 * mp + 2) / 5 + 1;
  const unsigned m = mp < 10 ? mp + 3 : mp - 9;
  return {static_cast<std::int64_t>(yoe) + era * 400 + (m <= 2), m, d};
}

constexpr std::array<const char*, 12> kMonthNames = {"January", "February", "March",     "April",
                                                     "May",     "June",     "July",      "August",
                                                     "September", "October", "November", "December"};
constexpr std::array<const char*, 7> kDayNames = {"Sunday",   "Monday", "Tuesday", "Wednesday",
                                                  "Thursday", "Friday", "Saturday"};

void padded(std::string& out, std::int64_t v, int width) {
  std::string digits = std::to_string(v < 0 ? -v : v);
  if (v < 0) out += '-';
  for (int i = static_cast<int>(digits.size()); i < width; ++i) out += '0';
  out += digits;
}

bool isLeap(int y) { return y % 4 == 0 && (y % 100 != 0 || y % 400 == 0); }

int daysInMonth(int y, int m) {
  static constexpr std::array<int, 12> kDays = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return m == 2 && isLeap(y) ? 29 : kDays[static_cast<std::size_t>(m - 1)];
}

DateTime checkedMs(std::int64_t ms, bool overflowed) {
  if (overflowed || ms < DateTime::kMinMs || ms > DateTime::kMaxMs) {
    throw std::out_of_range("Failed to add to the date-time: the result lies outside years 1 to 9999.");
  }
  return DateTime{ms};
}

}  // namespace

DateTime DateTime::fromDate(int year, int month, int day, int hour, int minute, int second, int millisecond) {
  if (year < 1 || year > 9999 || month < 1 || month > 12 || day < 1 || day > daysInMonth(year, month) ||
      hour < 0 || hour > 23 || minute < 0 || minute > 59 || second < 0 || second > 59 || millisecond < 0 ||
      millisecond > 999) {
    throw std::out_of_range("Failed to make the date-time " + std::to_string(year) + "-" + std::to_string(month) +
                            "-" + std::to_string(day) + " " + std::to_string(hour) + ":" + std::to_string(minute) +
                            ":" + std::to_string(second) + "." + std::to_string(millisecond) +
                            ": a component is out of range.");
  }
  const std::int64_t days = daysFromCivil(year, static_cast<unsigned>(month), static_cast<unsigned>(day));
  return DateTime{days * kMsPerDay + hour * 3600000LL + minute * 60000LL + second * 1000LL + millisecond};
}

DateTime DateTime::AddMilliseconds(std::int64_t delta) const {
  std::int64_t sum;
  const bool overflowed = __builtin_add_overflow(ms, delta, &sum);
  return checkedMs(sum, overflowed);
}

DateTime DateTime::AddHours(std::int64_t hours) const {
  std::int64_t delta, sum;
  const bool overflowed = __builtin_mul_overflow(hours, std::int64_t{3600000}, &delta) ||
                          __builtin_add_overflow(ms, delta, &sum);
  return checkedMs(overflowed ? 0 : sum, overflowed);
}

int DateTime::Year() const { return static_cast<int>(civilFromDays(floorDiv(ms, kMsPerDay)).year); }
int DateTime::Month() const { return static_cast<int>(civilFromDays(floorDiv(ms, kMsPerDay)).month); }
int DateTime::Day() const { return static_cast<int>(civilFromDays(floorDiv(ms, kMsPerDay)).day); }
int DateTime::Hour() const { return static_cast<int>(floorMod(ms, kMsPerDay) / 3600000); }
int DateTime::Minute() const { return static_cast<int>(floorMod(ms, 3600000) / 60000); }
int DateTime::Second() const { return static_cast<int>(floorMod(ms, 60000) / 1000); }
int DateTime::Millisecond() const { return static_cast<int>(floorMod(ms, 1000)); }
int DateTime::DayOfWeek() const {
  // 1970-01-01 was a Thursday.
  return static_cast<int>((floorDiv(ms, kMsPerDay) % 7 + 11) % 7);
}
int DateTime::DayOfYear() const {
  const std::int64_t days = floorDiv(ms, kMsPerDay);
  const Civil c = civilFromDays(days);
  return static_cast<int>(days - daysFromCivil(c.year, 1, 1)) + 1;
}

std::string DateTime::ToString(std::string_view f) const {
  std::string out;
  const std::size_t n = f.size();
  std::size_t i = 0;
  auto run = [&](char c) {
    std::size_t k = i;
    while (k < n && f[k] == c) ++k;
    return static_cast<int>(k - i);
  };
  while (i < n) {
    const char c = f[i];
    int len = 1;
    switch (c) {
      case 'y': {
        len = run(c);
        const int year = Year();
        if (len <= 2) padded(out, year % 100, len);
        else padded(out, year, len);
        break;
      }
      case 'M':
        len = run(c);
        if (len <= 2) padded(out, Month(), len);
        else if (len == 3) out.append(kMonthNames[Month() - 1], 3);
        else out += kMonthNames[Month() - 1];
        break;
      case 'd':
        len = run(c);
        if (len <= 2) padded(out, Day(), len);
        else if (len == 3) out.append(kDayNames[DayOfWeek()], 3);
        else out += kDayNames[DayOfWeek()];
        break;
      case 'h': {
        len = run(c);
        const int h12 = Hour() % 12 == 0 ? 12 : Hour() % 12;
        padded(out, h12, len >= 2 ? 2 : 1);
        break;
      }
      case 'H':
        len = run(c);
        padded(out, Hour(), len >= 2 ? 2 : 1);
        break;
      case 'm':
        len = run(c);
        padded(out, Minute(), len >= 2 ? 2 : 1);
        break;
      case 's':
        len = run(c);
        padded(out, Second(), len >= 2 ? 2 : 1);
        break;
      case 'f':
      case 'F': {
        len = run(c);
        const int digits = len > 7 ? 7 : len;
        std::string frac;
        padded(frac, Millisecond(), 3);
        frac.resize(7, '0');
        frac.resize(static_cast<std::size_t>(digits));
        if (c == 'F') {
          while (!frac.empty() && frac.back() == '0') frac.pop_back();
          if (frac.empty() && !out.empty() && out.back() == '.') out.pop_back();
        }
        out += frac;
        break;
      }
      case 'g':
        len = run(c);
        out += "A.D.";  // the one era of the Gregorian calendar
        break;
      case 't':
        len = run(c);
        if (len == 1) out += Hour() < 12 ? 'A' : 'P';
        else out += Hour() < 12 ? "AM" : "PM";
        break;
      case '\'':
      case '"': {
        std::size_t k = i + 1;
        while (k < n && f[k] != c) {
          if (f[k] == '\\' && k + 1 < n) ++k;
          out += f[k++];
        }
        len = static_cast<int>((k < n ? k + 1 : k) - i);
        break;
      }
      case '\\':
        if (i + 1 < n) {
          out += f[i + 1];
          len = 2;
        }
        break;
      case '%':
        break;  // makes a lone specifier read as custom; nothing of its own
      default:
        out += c;  // ':' and '/' are ':' and '/' in the invariant culture
        break;
    }
    i += static_cast<std::size_t>(len);
  }
  return out;
}

}  // namespace harbor
