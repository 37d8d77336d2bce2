/*
 * Drives clock selection, zone handling, text formatting and range limits of TimeUtils and
 * DateTime with two fake clocks. The fixture installs the clocks through setSources, so a test
 * moves time by changing gDevice or gReal and reads the effect back through currentMilliseconds
 * and the date-times built on it. Server time, clock sources and the TZ variable are state of the
 * whole process, which the fixture sets before each of its tests and resets afterwards. The plain
 * DateTime tests depend on no clock and run without the fixture.
 */
#include "core/time_utils.h"

#include <gtest/gtest.h>

#include <atomic>
#include <climits>
#include <cstdlib>
#include <ctime>
#include <stdexcept>
#include <string>
#include <thread>

namespace harbor {
namespace {

// Both clocks sit at namespace scope so that the lambdas in SetUp can read them without a capture.
// They are atomic because the last test loads gDevice from a second thread.
std::atomic<std::int64_t> gDevice{0};
std::atomic<std::int64_t> gReal{0};

// Fake device and real-time clocks, a fixed time zone, and no server time.
class TimeUtilsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* tz = std::getenv("TZ");
    // Kept apart from the text so that TearDown can tell an unset TZ from an empty one.
    m_hadTz = tz != nullptr;
    // Copied before useZone runs, since the pointer from getenv may no longer be valid once setenv
    // changes the variable.
    if (tz) m_oldTz = tz;
    useZone("UTC");
    gDevice = DateTime::fromDate(2026, 7, 15, 12, 0, 0).ms;
    // The starting value is arbitrary: the tests look at how far real time moves after
    // setServerTime, not at where it stands.
    gReal = 1000;
    TimeUtils::setSources({[] { return gDevice.load(); }, [] { return gReal.load(); }});
    TimeUtils::setServerTime(0);
  }
  void TearDown() override {
    TimeUtils::setServerTime(0);
    TimeUtils::setSources({nullptr, nullptr});
    if (m_hadTz) setenv("TZ", m_oldTz.c_str(), 1);
    else unsetenv("TZ");
    // As in useZone, the refresh follows the change of TZ, so that later tests run in the restored
    // zone.
    TimeUtils::refreshTimeZone();
  }
  // Sets TZ first and refreshes second; the other way round the refresh would still pick up the
  // old zone.
  static void useZone(const char* zone) {
    setenv("TZ", zone, 1);
    TimeUtils::refreshTimeZone();
  }

 private:
  bool m_hadTz = false;
  std::string m_oldTz;
};

TEST_F(TimeUtilsTest, DeviceClockServesUntilTheServerTimeIsGiven) {
  EXPECT_EQ(TimeUtils::currentMilliseconds(false, false), gDevice.load());
  TimeUtils::setServerTime(0);  // zero counts as not given
  EXPECT_EQ(TimeUtils::currentMilliseconds(false, false), gDevice.load());
}

// The server time t is given at real time 1000. Once real time reads 3500, each server reading is
// t + (3500 - 1000) = t + 2500, although the device clock now stands a day earlier.
TEST_F(TimeUtilsTest, ServerTimeAdvancesWithRealTimeWhateverTheDeviceClockDoes) {
  const std::int64_t t = 1'700'000'000'000;
  TimeUtils::setServerTime(t);
  gReal += 2500;
  gDevice -= 86'400'000;  // the player moves the device clock back a day
  EXPECT_EQ(TimeUtils::currentMilliseconds(false, false), t + 2500);
  // With a server time set, the first flag makes no difference here. It does matter for
  // client-local time, as the zone test below shows.
  EXPECT_EQ(TimeUtils::currentMilliseconds(true, false), t + 2500);
  EXPECT_EQ(TimeUtils::currentMilliseconds(false, true), gDevice.load());  // client-local ignores it
  // CalculateDelta is the current server time minus its argument: (t + 2500) - t.
  EXPECT_EQ(TimeUtils::CalculateDelta(t), 2500);
  EXPECT_EQ(TimeUtils::currentServerDateTime().ms, t + 2500);
  EXPECT_EQ(TimeUtils::currentServerDateTime2().ms, t + 2500 + 8 * 3600000LL);
}

TEST_F(TimeUtilsTest, DeviceTimeIsUnixTimeInEveryZone) {
  const std::int64_t device = gDevice.load();  // 2026-07-15 12:00 UTC, summer time in Berlin
  struct Case {
    const char* zone;
    std::int64_t utcBranch;  // local wall now minus 1970-01-01 00:00 local taken as UTC
    int localHour;
  };
  // Two offsets add up in utcBranch. In July the Berlin wall clock is two hours ahead of UTC,
  // while local midnight on 1970-01-01 fell one hour before the UTC epoch because winter time
  // applied, so the sum is device + 2 h + 1 h. Shanghai has eight hours at both ends.
  const Case cases[] = {
      {"UTC", device, 12},
      {"Europe/Berlin", device + 2 * 3600000LL + 1 * 3600000LL, 14},
      {"Asia/Shanghai", device + 8 * 3600000LL + 8 * 3600000LL, 20},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.zone);
    useZone(c.zone);
    EXPECT_EQ(TimeUtils::currentMilliseconds(false, false), device);
    EXPECT_EQ(TimeUtils::currentMilliseconds(false, true), device);
    EXPECT_EQ(TimeUtils::currentMilliseconds(true, true), c.utcBranch);
    // Of the three date-times this one follows the device zone, 12 + 2 = 14 in Berlin; the next
    // two stay at 12 and 12 + 8 = 20 in each row.
    EXPECT_EQ(TimeUtils::currentServerToLocalTime().Hour(), c.localHour);
    EXPECT_EQ(TimeUtils::currentServerDateTime().Hour(), 12);
    EXPECT_EQ(TimeUtils::currentServerDateTime2().Hour(), 20);
  }
}

TEST_F(TimeUtilsTest, DurationTexts) {
  struct Case {
    const char* name;
    std::string actual;
    const char* expected;
  };
  // FormatTime lets hours run on past a day, so 90000 s is 25:00:00, and FormatTime2 does the same
  // with minutes. FormatTime3 puts total hours in {0} and the remaining minutes in {1}, dropping
  // seconds. FormatTime4 splits off days first: 90061 = 86400 + 3600 + 60 + 1. Its optional second
  // argument replaces the day mark.
  const Case cases[] = {
      {"FormatTime 0", TimeUtils::FormatTime(0), "00:00:00"},
      {"FormatTime 3725", TimeUtils::FormatTime(3725), "01:02:05"},
      {"FormatTime 35999", TimeUtils::FormatTime(35999), "09:59:59"},
      {"FormatTime 36000", TimeUtils::FormatTime(36000), "10:00:00"},
      {"FormatTime 90000", TimeUtils::FormatTime(90000), "25:00:00"},
      {"FormatTime 359999", TimeUtils::FormatTime(359999), "99:59:59"},
      {"FormatTime 360000", TimeUtils::FormatTime(360000), "100:00:00"},
      {"FormatTime2 0", TimeUtils::FormatTime2(0), "00:00"},
      {"FormatTime2 65", TimeUtils::FormatTime2(65), "01:05"},
      {"FormatTime2 599", TimeUtils::FormatTime2(599), "09:59"},
      {"FormatTime2 600", TimeUtils::FormatTime2(600), "10:00"},
      {"FormatTime2 3600", TimeUtils::FormatTime2(3600), "60:00"},
      {"FormatTime3 3725", TimeUtils::FormatTime3(3725, "{0}h{1}m"), "01h02m"},
      {"FormatTime3 90000", TimeUtils::FormatTime3(90000, "{1}:{0}"), "00:25"},
      {"FormatTime4 90061", TimeUtils::FormatTime4(90061), "1天:01:01:01"},
      {"FormatTime4 0", TimeUtils::FormatTime4(0), "0天:00:00:00"},
      {"FormatTime4 86399", TimeUtils::FormatTime4(86399), "0天:23:59:59"},
      {"FormatTime4 129600", TimeUtils::FormatTime4(129600), "1天:12:00:00"},
      {"FormatTime4 36000 d", TimeUtils::FormatTime4(36000, "d"), "0d:10:00:00"},
      {"FormatTime4 3000000", TimeUtils::FormatTime4(3000000), "34天:17:20:00"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.actual, c.expected);
  }
}

TEST_F(TimeUtilsTest, DateTextsUseTheServersUtcPlusEight) {
  const std::int64_t july = DateTime::fromDate(2026, 7, 15, 12, 0, 0).ms;
  const std::int64_t lateEpochDay = 16 * 3600000LL;  // 1970-01-01 16:00 UTC is the 2nd at UTC+8
  struct Case {
    const char* name;
    std::string actual;
    const char* expected;
  };
  // Has to come before the array, because the initialisers below already produce the texts.
  useZone("Europe/Berlin");  // the device zone plays no part
  // TimeToString fills {0} with a two-digit year, TimeToStringFormat with four digits; {1} and {2}
  // are month and day in both. Single quotes around literal text are dropped, and a doubled brace
  // stands for one brace, so {{{0}}} is a brace, the year and a brace.
  const Case cases[] = {
      {"epoch", TimeUtils::TimeToString(0), "70-01-01"},
      {"past midnight at UTC+8", TimeUtils::TimeToString(lateEpochDay), "70-01-02"},
      {"slashes", TimeUtils::TimeToString(july, "{0}/{1}/{2}"), "26/07/15"},
      {"reordered", TimeUtils::TimeToString(july, "{2}.{1}.{0}"), "15.07.26"},
      {"chinese", TimeUtils::TimeToStringFormat(july, "{0}年{1}月{2}日"), "2026年07月15日"},
      {"quoted literal", TimeUtils::TimeToStringFormat(july, "'day' {2}"), "day 15"},
      {"escaped braces", TimeUtils::TimeToStringFormat(july, "{{{0}}}"), "{2026}"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.actual, c.expected);
  }
  // An unknown index, an unclosed brace and a lone closing brace are refused rather than copied
  // into the text.
  EXPECT_THROW(TimeUtils::TimeToString(july, "{3}"), std::invalid_argument);
  EXPECT_THROW(TimeUtils::TimeToString(july, "{0"), std::invalid_argument);
  EXPECT_THROW(TimeUtils::TimeToString(july, "}"), std::invalid_argument);
}

TEST_F(TimeUtilsTest, EpochMillisecondsToDateTime) {
  const DateTime plain = TimeUtils::epochMsToDateTime(0, false);
  EXPECT_EQ(plain.Year(), 1970);
  EXPECT_EQ(plain.Hour(), 0);
  // -1 + 28800000 = 28799999 ms, which is 07:59:59.999.
  const DateTime added = TimeUtils::epochMsToDateTime(-1, true);  // just before the epoch, +8h
  EXPECT_EQ(added.Hour(), 7);
  EXPECT_EQ(added.Minute(), 59);
  EXPECT_EQ(added.Millisecond(), 999);
  // Eight hours after 23:30 on 29 February is 07:30 on 1 March, so the shift crosses a leap day
  // and a month end at once.
  const DateTime leap = TimeUtils::epochMsToDateTime(DateTime::fromDate(2024, 2, 29, 23, 30).ms, true);
  EXPECT_EQ(leap.Month(), 3);
  EXPECT_EQ(leap.Day(), 1);
  EXPECT_EQ(leap.Hour(), 7);
  EXPECT_EQ(leap.ToString("yyyy-MM-dd HH:mm:ss.fff ddd MMM"), "2024-03-01 07:30:00.000 Fri Mar");
  // A single h is the unpadded twelve-hour form, so 15:04 becomes 3:04 PM, and yyy still prints
  // all four digits of the year.
  EXPECT_EQ(DateTime::fromDate(2026, 12, 31, 15, 4, 5).ToString("h:mm tt dddd MMMM yyy"),
            "3:04 PM Thursday December 2026");
}

TEST_F(TimeUtilsTest, MomentsOutsideTheDateSpanThrowInsteadOfOverflowing) {
  const std::int64_t lastMs = DateTime::kMaxMs;  // 9999-12-31 23:59:59.999
  EXPECT_EQ(TimeUtils::epochMsToDateTime(lastMs, false).Year(), 9999);
  EXPECT_EQ(TimeUtils::epochMsToDateTime(DateTime::kMinMs, false).ToString("yyyy-MM-dd"), "0001-01-01");
  // The last millisecond is valid by itself; the eight-hour shift is what takes it out of the
  // span.
  EXPECT_THROW(TimeUtils::epochMsToDateTime(lastMs, true), std::out_of_range);
  EXPECT_THROW(TimeUtils::epochMsToDateTime(INT64_MAX, true), std::out_of_range);
  EXPECT_THROW(TimeUtils::epochMsToDateTime(INT64_MIN, false), std::out_of_range);
  EXPECT_THROW(TimeUtils::TimeToString(INT64_MAX - 1000), std::out_of_range);
  // The count of hours fits in 64 bits but its product with 3600000 doesn't, so a range check made
  // after a plain multiplication would come too late.
  EXPECT_THROW(DateTime{}.AddHours(INT64_MAX / 1000), std::out_of_range);
  EXPECT_THROW(DateTime{}.AddMilliseconds(DateTime::kMinMs - 1), std::out_of_range);

  // Server times wrap as the scripts' 64-bit integers do; the date-times then refuse them.
  TimeUtils::setServerTime(INT64_MAX);
  gReal += 5;
  // INT64_MAX + 5 wraps to INT64_MIN + 4. The subtraction in CalculateDelta wraps back the same
  // way, which is why the delta is still 5.
  EXPECT_EQ(TimeUtils::currentMilliseconds(false, false), INT64_MIN + 4);
  EXPECT_EQ(TimeUtils::CalculateDelta(INT64_MAX), 5);
  EXPECT_THROW(TimeUtils::currentServerDateTime(), std::out_of_range);
  EXPECT_THROW(TimeUtils::currentServerToLocalTime(), std::out_of_range);
}

TEST(DateTime, FromDateRefusesComponentsOutOfRange) {
  EXPECT_EQ(DateTime::fromDate(2024, 2, 29).ToString("yyyy-MM-dd"), "2024-02-29");
  EXPECT_EQ(DateTime::fromDate(9999, 12, 31, 23, 59, 59, 999).ms, DateTime::kMaxMs);
  EXPECT_EQ(DateTime::fromDate(1, 1, 1).ms, DateTime::kMinMs);
  struct Case {
    int y, mo, d, h, mi, s, ms;
  };
  // Each row has one component out of range. Day limits follow month and leap year, so 2023-02-29
  // and 2024-04-31 fail although day 29 passes in February 2024. The huge year in the last row
  // must be refused before it enters 32-bit day arithmetic.
  const Case bad[] = {{2023, 2, 29, 0, 0, 0, 0}, {2024, 13, 1, 0, 0, 0, 0}, {2024, 0, 1, 0, 0, 0, 0},
                      {2024, 4, 31, 0, 0, 0, 0}, {0, 1, 1, 0, 0, 0, 0},     {10000, 1, 1, 0, 0, 0, 0},
                      {2024, 1, 0, 0, 0, 0, 0},  {2024, 1, 1, 24, 0, 0, 0}, {2024, 1, 1, 0, 60, 0, 0},
                      {2024, 1, 1, 0, 0, 60, 0}, {2024, 1, 1, 0, 0, 0, 1000}, {2024, 1, 1, -1, 0, 0, 0},
                      {INT32_MAX, 1, 1, 0, 0, 0, 0}};
  for (const auto& c : bad) {
    SCOPED_TRACE(testing::Message() << c.y << "-" << c.mo << "-" << c.d << " " << c.h << ":" << c.mi << ":" << c.s
                                    << "." << c.ms);
    EXPECT_THROW(DateTime::fromDate(c.y, c.mo, c.d, c.h, c.mi, c.s, c.ms), std::out_of_range);
  }
  EXPECT_EQ(DateTime::fromDate(2026, 1, 2).ToString("dd MMM yyyy g"), "02 Jan 2026 A.D.");
}

TEST(DateTime, FieldsOfExtremeMillisecondsStayInRange) {
  // Scripts may make a date-time from any 64-bit number; its fields must not overflow.
  for (const std::int64_t ms : {INT64_MIN, INT64_MIN + 1, INT64_MAX, std::int64_t{-1}}) {
    SCOPED_TRACE(ms);
    // Unlike fromDate and the Add methods, fromMs accepts values outside the date span, so the
    // field getters have to cope with them.
    const DateTime d = DateTime::fromMs(ms);
    EXPECT_GE(d.Hour(), 0);
    EXPECT_LE(d.Hour(), 23);
    EXPECT_GE(d.Minute(), 0);
    EXPECT_LE(d.Minute(), 59);
    EXPECT_GE(d.Second(), 0);
    EXPECT_LE(d.Second(), 59);
    // The C++ remainder takes the sign of the dividend, -1 % 1000 being -1, so negative moments
    // need flooring to give 999 here.
    EXPECT_GE(d.Millisecond(), 0);
    EXPECT_LE(d.Millisecond(), 999);
    EXPECT_FALSE(d.ToString("yyyy-MM-dd HH:mm:ss.fff dddd").empty());
  }
  EXPECT_EQ(DateTime::fromMs(-1).ToString("yyyy-MM-dd HH:mm:ss.fff"), "1969-12-31 23:59:59.999");
}

// Division truncates toward zero, so -61 minutes make -1 hour and not -2. A month counts as 30
// days: 30 * 1440 = 43200 minutes.
TEST_F(TimeUtilsTest, WholeNumberConversionsTruncate) {
  EXPECT_EQ(TimeUtils::MinToMonth(43199), 0);
  EXPECT_EQ(TimeUtils::MinToMonth(43200), 1);
  EXPECT_EQ(TimeUtils::SecondsToMin(119), 1);
  EXPECT_EQ(TimeUtils::SecondsToHour(7199), 1);
  EXPECT_EQ(TimeUtils::MinToHour(-61), -1);
  EXPECT_EQ(TimeUtils::MinToDay(2879), 1);
  EXPECT_EQ(TimeUtils::HourToDay(48), 2);
}

TEST_F(TimeUtilsTest, ReadersOnOtherThreadsSeeOnlyGivenServerTimes) {
  // Real time stands still, so every reading is exactly one of the server times given
  // (ThreadSanitizer checks the pair is handed over without a race).
  std::atomic<bool> done{false};
  std::atomic<int> bad{0};
  std::thread reader([&] {
    while (!done) {
      const std::int64_t v = TimeUtils::currentMilliseconds(false, false);
      // Each server time given is a multiple of 1000, so a remainder reveals a value that was
      // never given. The device clock is let through because the reader may run before the first
      // setServerTime.
      if (v != gDevice.load() && v % 1000 != 0) ++bad;
    }
  });
  for (int i = 1; i <= 20000; ++i) TimeUtils::setServerTime(static_cast<std::int64_t>(i) * 1000);
  done = true;
  // The join comes before the final check and before done and bad, which the thread holds by
  // reference, go out of scope.
  reader.join();
  EXPECT_EQ(bad, 0);
}

}  // namespace
}  // namespace harbor
