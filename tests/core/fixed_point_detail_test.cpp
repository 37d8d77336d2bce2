/*
 * Pins down the text helpers under the fixed-point types: number formatting by format string,
 * strict integer parsing and decimal output of 128-bit integers. The functions are called directly
 * with tables of inputs, and the edge cases are rounding ties, signs of zero, overflow and locale.
 */
#include "core/fixed_point_detail.h"

#include <clocale>

#include <gtest/gtest.h>

namespace harbor::fixed_detail {
namespace {

TEST(FixedPointText, FormatsLikeThePlatformNumberFormats) {
  struct Case {
    double v;
    const char* format;
    const char* text;
  };
  // The ties are exact in binary, so 0.0625 with F3 shows the rule: 0.063, where rounding to even
  // would give 0.062. F keeps the sign of a value that rounds to zero, while the custom "0.00"
  // drops it. "#" prints no digit for a leading or trailing zero.
  const Case cases[] = {
      {1.5, "f3", "1.500"},          {0.0625, "F3", "0.063"},     {-0.0625, "F3", "-0.063"},  // halves away from zero
      {2.5, "F0", "3"},              {0.125, "F2", "0.13"},       {9.9996, "F3", "10.000"},
      {-0.0001, "F3", "-0.000"},     {1234567.891, "N2", "1,234,567.89"}, {-1234.5, "N0", "-1,235"},
      {1.5, "F", "1.50"},            {1.5, "", "1.5"},            {100, "G", "100"},
      {1e15, "", "1E+15"},           {0.0001, "", "0.0001"},      {0.00001, "", "1E-05"},
      {123456789012345.0, "", "123456789012345"},                 {-0.0, "", "-0"},
      {1234.5678, "E3", "1.235E+003"},                            {0.0, "e2", "0.00e+000"},
      {1.5, "0.00", "1.50"},         {1.5, "#.##", "1.5"},        {0.5, "#.##", ".5"},
      {1234.5, "#,##0.0", "1,234.5"}, {-0.001, "0.00", "0.00"},    {7, "000", "007"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.v << " " << c.format);
    EXPECT_EQ(formatNumber(c.v, c.format), c.text);
  }
  EXPECT_THROW(formatNumber(1, "Q"), std::invalid_argument);
  // A float prints its own shortest text, not that of the double it widens to.
  EXPECT_EQ(formatNumber(static_cast<double>(0.1f), ""), "0.10000000149011612");
  // The third argument selects float rules, which also move the exponent limit: 1e7 becomes 1E+07,
  // while a double stays plain far beyond that.
  EXPECT_EQ(formatNumber(static_cast<double>(0.1f), "", true), "0.1");
  EXPECT_EQ(formatNumber(1e7, "G", true), "1E+07");
}

TEST(FixedPointText, FormattingIgnoresTheLocale) {
  const char* previous = std::setlocale(LC_NUMERIC, nullptr);
  // Copied because the next setlocale call may overwrite the returned string.
  const std::string saved = previous ? previous : "C";
  if (!std::setlocale(LC_NUMERIC, "de_DE.UTF-8")) GTEST_SKIP() << "no German locale installed";
  EXPECT_EQ(formatNumber(1.5, "F3"), "1.500");
  // The locale is process-wide, so it must be put back for later tests. A skip returns earlier,
  // but then the failed call has changed nothing.
  std::setlocale(LC_NUMERIC, saved.c_str());
}

TEST(FixedPointText, IntegerParsing) {
  struct Case {
    const char* text;
    std::optional<int32_t> value;
  };
  // Outer spaces and one sign are accepted, but the rest must be decimal digits to the end. One
  // past the range, 2147483648, gives no value rather than a clamped one.
  const Case cases[] = {{"12", 12},          {" -12 ", -12},       {"+7", 7},        {"2147483647", INT32_MAX},
                        {"-2147483648", INT32_MIN}, {"2147483648", std::nullopt}, {"", std::nullopt}, {"-", std::nullopt},
                        {"1 2", std::nullopt}, {"0x10", std::nullopt}, {"--1", std::nullopt}};
  for (const auto& c : cases) EXPECT_EQ(parseInt32(c.text), c.value) << c.text;
  EXPECT_EQ(parseInt64("-9223372036854775808"), INT64_MIN);
  EXPECT_EQ(parseInt64("9223372036854775808"), std::nullopt);
}

TEST(FixedPointText, WideDecimal) {
  EXPECT_EQ(toDecimal(0), "0");
  EXPECT_EQ(toDecimal(-1), "-1");
  EXPECT_EQ(toDecimal(static_cast<__int128>(1) << 66), "73786976294838206464");
  // Shifting straight to bit 127 would overflow the signed type, so the minimum is built as
  // -(2^126) * 2. It has no positive counterpart, so it catches a conversion that simply negates
  // first.
  const __int128 min = -(static_cast<__int128>(1) << 126) * 2;
  EXPECT_EQ(toDecimal(min), "-170141183460469231731687303715884105728");
}

}  // namespace
}  // namespace harbor::fixed_detail
