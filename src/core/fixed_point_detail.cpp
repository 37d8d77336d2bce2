#include "core/fixed_point_detail.h"

#include <algorithm>
#include <charconv>
#include <cstdlib>
#include <stdexcept>

namespace harbor::fixed_detail {
namespace {

// Enough fraction digits to hold the exact expansion of every value the family produces
// (multiples of 2^-14); below that, a tie cannot be told from a near-tie anyway.
constexpr int kExactDigits = 60;

struct Decimal {
  bool negative = false;
  std::string integer;   // no leading zeros except a lone "0"
  std::string fraction;  // kExactDigits digits
};

Decimal exactDecimal(double v) {
  Decimal d;
  d.negative = std::signbit(v);
  char buf[1200];
  auto [end, ec] = std::to_chars(buf, buf + sizeof buf, std::fabs(v), std::chars_format::fixed, kExactDigits);
  std::string_view text(buf, ec == std::errc() ? static_cast<size_t>(end - buf) : 0);
  const size_t dot = text.find('.');
  d.integer = std::string(text.substr(0, dot));
  d.fraction = dot == std::string_view::npos ? std::string(kExactDigits, '0') : std::string(text.substr(dot + 1));
  if (d.integer.empty()) d.integer = "0";
  return d;
}

// Adds one unit in the last place of a digit string; returns the carry out of the front.
bool incrementDigits(std::string& digits) {
  for (size_t i = digits.size(); i-- > 0;) {
    if (digits[i] != '9') {
      ++digits[i];
      return false;
    }
    digits[i] = '0';
  }
  return true;
}

// Rounds to `decimals` fraction digits, halves away from zero.
void roundFixed(Decimal& d, size_t decimals) {
  const bool up = decimals < d.fraction.size() && d.fraction[decimals] >= '5';
  d.fraction.resize(decimals, '0');
  if (!up) return;
  if (incrementDigits(d.fraction) && incrementDigits(d.integer)) d.integer.insert(d.integer.begin(), '1');
}

bool allZero(const Decimal& d) {
  return d.integer.find_first_not_of('0') == std::string::npos && d.fraction.find_first_not_of('0') == std::string::npos;
}

std::string grouped(const std::string& integer) {
  std::string out;
  const size_t n = integer.size();
  for (size_t i = 0; i < n; ++i) {
    if (i > 0 && (n - i) % 3 == 0) out += ',';
    out += integer[i];
  }
  return out;
}

std::optional<int> precisionOf(std::string_view digits, int fallback) {
  if (digits.empty()) return fallback;
  int value = 0;
  auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
  if (ec != std::errc() || end != digits.data() + digits.size() || value < 0 || value > 99) return std::nullopt;
  return value;
}

std::string fixedText(double v, int decimals, bool group) {
  Decimal d = exactDecimal(v);
  roundFixed(d, static_cast<size_t>(decimals));
  std::string out = d.negative ? "-" : "";
  out += group ? grouped(d.integer) : d.integer;
  if (decimals > 0) out += "." + d.fraction;
  return out;
}

// Digits and decimal exponent of v: v = 0.d1d2d3... × 10^(exponent + 1), i.e. d1 sits at 10^exponent.
struct Scientific {
  bool negative = false;
  std::string digits;
  int exponent = 0;
};

Scientific shortestScientific(double v, bool single) {
  Scientific s;
  s.negative = std::signbit(v);
  char buf[64];
  auto [end, ec] = single ? std::to_chars(buf, buf + sizeof buf, std::fabs(static_cast<float>(v)), std::chars_format::scientific)
                          : std::to_chars(buf, buf + sizeof buf, std::fabs(v), std::chars_format::scientific);
  std::string_view text(buf, ec == std::errc() ? static_cast<size_t>(end - buf) : 0);
  const size_t e = text.find('e');
  for (char c : text.substr(0, e)) {
    if (c != '.') s.digits += c;
  }
  s.exponent = std::atoi(std::string(text.substr(e + 1)).c_str());
  return s;
}

std::string exponentText(int exponent, int minDigits, char letter) {
  std::string digits = std::to_string(exponent < 0 ? -exponent : exponent);
  if (static_cast<int>(digits.size()) < minDigits) digits.insert(0, static_cast<size_t>(minDigits) - digits.size(), '0');
  return std::string(1, letter) + (exponent < 0 ? "-" : "+") + digits;
}

std::string generalText(double v, bool single) {
  if (v == 0) return std::signbit(v) ? "-0" : "0";
  Scientific s = shortestScientific(v, single);
  std::string out = s.negative ? "-" : "";
  if (s.exponent >= (single ? 7 : 15) || s.exponent < -4) {
    out += s.digits.substr(0, 1);
    if (s.digits.size() > 1) out += "." + s.digits.substr(1);
    return out + exponentText(s.exponent, 2, 'E');
  }
  if (s.exponent < 0) return out + "0." + std::string(static_cast<size_t>(-s.exponent - 1), '0') + s.digits;
  const size_t whole = static_cast<size_t>(s.exponent) + 1;
  if (s.digits.size() <= whole) return out + s.digits + std::string(whole - s.digits.size(), '0');
  return out + s.digits.substr(0, whole) + "." + s.digits.substr(whole);
}

std::string scientificText(double v, int decimals, char letter) {
  Decimal d = exactDecimal(v);
  std::string all = d.integer + d.fraction;
  const size_t first = all.find_first_not_of('0');
  std::string out = d.negative ? "-" : "";
  if (first == std::string::npos) {
    out += "0";
    if (decimals > 0) out += "." + std::string(static_cast<size_t>(decimals), '0');
    return out + exponentText(0, 3, letter);
  }
  int exponent = static_cast<int>(d.integer.size()) - 1 - static_cast<int>(first);
  std::string digits = all.substr(first);
  const size_t keep = static_cast<size_t>(decimals) + 1;
  const bool up = keep < digits.size() && digits[keep] >= '5';
  digits.resize(keep, '0');
  if (up && incrementDigits(digits)) {
    digits.insert(digits.begin(), '1');
    digits.pop_back();
    ++exponent;
  }
  out += digits.substr(0, 1);
  if (decimals > 0) out += "." + digits.substr(1);
  return out + exponentText(exponent, 3, letter);
}

std::string customText(double v, std::string_view pattern) {
  const size_t firstPlaceholder = pattern.find_first_of("0#");
  const size_t lastPlaceholder = pattern.find_last_of("0#");
  if (firstPlaceholder == std::string_view::npos) throw std::invalid_argument("Failed to format number: unknown format '" + std::string(pattern) + "'.");
  const std::string_view prefix = pattern.substr(0, firstPlaceholder);
  const std::string_view body = pattern.substr(firstPlaceholder, lastPlaceholder - firstPlaceholder + 1);
  const std::string_view suffix = pattern.substr(lastPlaceholder + 1);
  if (body.find_first_not_of("0#.,") != std::string_view::npos || std::count(body.begin(), body.end(), '.') > 1) {
    throw std::invalid_argument("Failed to format number: unknown format '" + std::string(pattern) + "'.");
  }
  const size_t dot = body.find('.');
  const std::string_view whole = body.substr(0, dot);
  const std::string_view frac = dot == std::string_view::npos ? std::string_view() : body.substr(dot + 1);
  const bool group = whole.find(',') != std::string_view::npos;
  const size_t minWhole = static_cast<size_t>(std::count(whole.begin(), whole.end(), '0'));
  const size_t maxFrac = static_cast<size_t>(std::count(frac.begin(), frac.end(), '0') + std::count(frac.begin(), frac.end(), '#'));
  const size_t lastZero = frac.find_last_of('0');
  size_t minFrac = 0;
  if (lastZero != std::string_view::npos) {
    minFrac = static_cast<size_t>(std::count(frac.begin(), frac.begin() + static_cast<std::ptrdiff_t>(lastZero) + 1, '0') +
                                  std::count(frac.begin(), frac.begin() + static_cast<std::ptrdiff_t>(lastZero) + 1, '#'));
  }
  Decimal d = exactDecimal(v);
  roundFixed(d, maxFrac);
  std::string integer = d.integer == "0" ? "" : d.integer;
  if (integer.size() < minWhole) integer.insert(0, minWhole - integer.size(), '0');
  std::string fraction = d.fraction;
  while (fraction.size() > minFrac && fraction.back() == '0') fraction.pop_back();
  std::string out(prefix);
  if (d.negative && !allZero(d)) out += '-';
  out += group ? grouped(integer) : integer;
  if (!fraction.empty()) out += "." + fraction;
  out += suffix;
  return out;
}

template <class Int>
std::optional<Int> parseInteger(std::string_view text) {
  text = trim(text);
  bool negative = false;
  if (!text.empty() && (text[0] == '+' || text[0] == '-')) {
    negative = text[0] == '-';
    text.remove_prefix(1);
  }
  if (text.empty()) return std::nullopt;
  using U = std::make_unsigned_t<Int>;
  const U limit = negative ? U(std::numeric_limits<Int>::max()) + 1u : U(std::numeric_limits<Int>::max());
  U value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    const U digit = static_cast<U>(c - '0');
    if (value > (limit - digit) / 10u) return std::nullopt;
    value = value * 10u + digit;
  }
  return static_cast<Int>(negative ? U(0) - value : value);
}

}  // namespace

std::string_view trim(std::string_view text) {
  while (!text.empty() && isBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && isBlank(text.back())) text.remove_suffix(1);
  return text;
}

std::optional<int32_t> parseInt32(std::string_view text) { return parseInteger<int32_t>(text); }
std::optional<int64_t> parseInt64(std::string_view text) { return parseInteger<int64_t>(text); }

std::string formatNumber(double v, std::string_view format, bool single) {
  if (std::isnan(v)) return "NaN";
  if (std::isinf(v)) return v < 0 ? "-Infinity" : "Infinity";
  if (format.empty()) return generalText(v, single);
  const char kind = format[0];
  const std::string_view precision = format.substr(1);
  const bool standard = precision.find_first_not_of("0123456789") == std::string_view::npos && precision.size() <= 2;
  if (standard) {
    switch (kind) {
      case 'F': case 'f':
        if (auto n = precisionOf(precision, 2)) return fixedText(v, *n, false);
        break;
      case 'N': case 'n':
        if (auto n = precisionOf(precision, 2)) return fixedText(v, *n, true);
        break;
      case 'E': case 'e':
        if (auto n = precisionOf(precision, 6)) return scientificText(v, *n, kind);
        break;
      case 'G': case 'g': case 'R': case 'r':
        return generalText(v, single);
      default:
        break;
    }
  }
  return customText(v, format);
}

std::string toDecimal(__int128 v) {
  const bool negative = v < 0;
  // The magnitude as unsigned, so that the minimum value needs no negation of a signed number.
  unsigned __int128 m = negative ? static_cast<unsigned __int128>(0) - static_cast<unsigned __int128>(v)
                                 : static_cast<unsigned __int128>(v);
  char buf[48];
  char* p = buf + sizeof buf;
  do {
    *--p = static_cast<char>('0' + static_cast<int>(m % 10));
    m /= 10;
  } while (m != 0);
  if (negative) *--p = '-';
  return std::string(p, buf + sizeof buf);
}

}  // namespace harbor::fixed_detail
