#include "core/xnumber.h"

#include <stdexcept>

#include "core/xint_math.h"

namespace harbor {

XNumber XNumber::Deg2Rad() const { return XIntMath::Deg2Rad(*this); }
XNumber XNumber::Rad2Deg() const { return XIntMath::Rad2Deg(*this); }

std::string XNumber::ToString() const { return ToString("f3"); }

std::string XNumber::ToString(std::string_view format) const {
  return fixed_detail::formatNumber(static_cast<double>(static_cast<float>(*this)), format, true);
}

bool XNumber::TryParse(std::string_view text, XNumber& result) {
  result = zero;
  text = fixed_detail::trim(text);
  int64_t sign = 1024;
  if (!text.empty() && text.front() == '-') {
    sign = -1024;
    text.remove_prefix(1);
  }
  const size_t dot = text.find('.');
  if (dot == std::string_view::npos) {
    const auto p = fixed_detail::parseInt32(text);
    if (!p) return false;
    result = create_row(sign > 0 ? fixed_detail::shl32(*p, FRACTION_BITS) : fixed_detail::neg32(fixed_detail::shl32(*p, FRACTION_BITS)));
    return true;
  }
  if (text.find('.', dot + 1) != std::string_view::npos) return false;
  const auto p = fixed_detail::parseInt32(text.substr(0, dot));
  if (!p) return false;
  // The whole fraction text, padded to ten digits, must read as a 64-bit integer; but only its
  // first ten digits count: beyond them the digits no longer fit the 10^-10 units of
  // ParseFracPart and would be misread as a larger fraction.
  std::string digits(text.substr(dot + 1));
  if (digits.size() < 10) digits.resize(10, '0');
  auto d = fixed_detail::parseInt64(digits);
  if (!d) return false;
  if (digits.size() > 10) {
    if (const auto first = fixed_detail::parseInt64(std::string_view(digits).substr(0, 10))) d = first;
  }
  const int32_t magnitude = fixed_detail::shl32(*p, FRACTION_BITS) | ParseFracPart(*d);
  result = create_row(fixed_detail::low32((static_cast<int64_t>(magnitude) * sign + 512) >> FRACTION_BITS));
  return true;
}

XNumber XNumber::Parse(std::string_view text) {
  XNumber result;
  if (!TryParse(text, result)) throw std::invalid_argument("Number.Parse: Illegal format" + std::string(text));
  return result;
}

}  // namespace harbor
