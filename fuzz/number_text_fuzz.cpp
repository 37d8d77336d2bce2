// Number and vector texts over arbitrary bytes: XNumber::TryParse and Parse agree (Parse throws
// std::invalid_argument exactly when TryParse fails, else gives the same value), the vector
// parsers take or refuse the text without other failures, and the bytes as a number format
// (the first eight bytes as the value) format or are refused as a format.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <string_view>

#include "core/lnumber.h"
#include "core/xnumber.h"
#include "core/xvector2.h"
#include "core/xvector3.h"
#include "core/xvector4.h"

namespace {

template <class V>
void parseVector(std::string_view text) {
  try {
    (void)V::Parse(text);
  } catch (const std::invalid_argument&) {
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using harbor::XNumber;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  XNumber tried;
  const bool ok = XNumber::TryParse(text, tried);
  try {
    const XNumber parsed = XNumber::Parse(text);
    if (!ok || parsed.raw != tried.raw) std::abort();
  } catch (const std::invalid_argument&) {
    if (ok) std::abort();
  }
  parseVector<harbor::XVector2>(text);
  parseVector<harbor::XVector3>(text);
  parseVector<harbor::XVector4>(text);

  int64_t raw = 0;
  std::memcpy(&raw, data, size < sizeof raw ? size : sizeof raw);
  const std::string_view format = size > sizeof raw ? text.substr(sizeof raw) : std::string_view();
  try {
    (void)XNumber::create_row(static_cast<int32_t>(raw)).ToString(format);
    (void)harbor::LNumber::Create_Row(raw).ToString(format);
  } catch (const std::invalid_argument&) {  // a format it cannot read
  }
  return 0;
}
