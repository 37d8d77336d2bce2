#include "core/xbuffer.h"

#include "core/debuger.h"

namespace harbor {
namespace {

constexpr std::size_t kMaxShort = 32767;      // the largest int16: the length that is reported
constexpr std::size_t kMaxStringBytes = 65535;  // the most a 16-bit length field can hold

// What a lead byte asks of the bytes after it: `need` continuation bytes, the first of them in
// [lo, hi] and the rest in [0x80, 0xBF]. need 0: the byte cannot start a sequence.
struct LeadByte {
  std::size_t need = 0;
  std::uint8_t lo = 0x80, hi = 0xBF;
};

// The well-formed sequences of Unicode's table 3-7.
LeadByte leadByte(std::uint8_t b) {
  if (b >= 0xC2 && b <= 0xDF) return {1};
  if (b == 0xE0) return {2, 0xA0, 0xBF};
  if ((b >= 0xE1 && b <= 0xEC) || (b >= 0xEE && b <= 0xEF)) return {2};
  if (b == 0xED) return {2, 0x80, 0x9F};
  if (b == 0xF0) return {3, 0x90, 0xBF};
  if (b >= 0xF1 && b <= 0xF3) return {3};
  if (b == 0xF4) return {3, 0x80, 0x8F};
  return {};
}

// Length of the longest prefix of [p, p + n) that is well-formed UTF-8.
std::size_t validPrefix(const std::uint8_t* p, std::size_t n) {
  std::size_t i = 0;
  while (i < n) {
    // ASCII runs eight bytes at a time.
    while (i + 8 <= n) {
      std::uint64_t word;
      std::memcpy(&word, p + i, 8);
      if (word & 0x8080808080808080ull) break;
      i += 8;
    }
    if (i >= n) break;
    std::uint8_t b = p[i];
    if (b < 0x80) { ++i; continue; }
    const LeadByte lead = leadByte(b);
    if (lead.need == 0) return i;
    if (i + lead.need >= n) return i;
    if (p[i + 1] < lead.lo || p[i + 1] > lead.hi) return i;
    for (std::size_t k = 2; k <= lead.need; ++k) {
      if (p[i + k] < 0x80 || p[i + k] > 0xBF) return i;
    }
    i += lead.need + 1;
  }
  return n;
}

// Length of the maximal subpart of an ill-formed sequence starting at p[0] (at least 1).
std::size_t invalidSubpart(const std::uint8_t* p, std::size_t n) {
  const LeadByte lead = leadByte(p[0]);
  if (lead.need == 0) return 1;
  std::size_t k = 1;
  if (k < n && p[k] >= lead.lo && p[k] <= lead.hi) {
    ++k;
    while (k <= lead.need && k < n && p[k] >= 0x80 && p[k] <= 0xBF) ++k;
  }
  return k;
}

// True when no byte has its top bit set (plain ASCII): one pass, no early exit.
bool allAscii(const std::uint8_t* p, std::size_t n) {
  std::uint64_t acc = 0;
  std::size_t i = 0;
  for (; i + 8 <= n; i += 8) {
    std::uint64_t word;
    std::memcpy(&word, p + i, 8);
    acc |= word;
  }
  for (; i < n; ++i) acc |= p[i];
  return (acc & 0x8080808080808080ull) == 0;
}

std::string decodeUtf8(const std::uint8_t* p, std::size_t n) {
  if (allAscii(p, n)) return std::string(reinterpret_cast<const char*>(p), n);
  std::size_t good = validPrefix(p, n);
  if (good == n) return std::string(reinterpret_cast<const char*>(p), n);
  std::string out;
  out.reserve(n + 8);
  std::size_t i = 0;
  while (i < n) {
    good = validPrefix(p + i, n - i);
    out.append(reinterpret_cast<const char*>(p + i), good);
    i += good;
    if (i >= n) break;
    out += "\xEF\xBF\xBD";
    i += invalidSubpart(p + i, n - i);
  }
  return out;
}

// The text is the system's own; log readers search for it word for word.
[[gnu::cold, gnu::noinline]] void reportLength(const char* what, std::size_t n) {
  Debuger::Err(std::string(what) + "len>=short.MaxValue len=" + std::to_string(n));
}

}  // namespace

void XBuffer::longString(std::size_t n) {
  reportLength("WriteString ", n);
  if (n > kMaxStringBytes) outOfIndex();
}

std::string XBuffer::ReadString(ConstBytes array, int& position) {
  int at = position;
  const std::int16_t n = static_cast<std::int16_t>(load<std::uint16_t>(array, at));
  if (n == 0) {
    position = at;
    return std::string();
  }
  if (n < 0) outOfIndex();
  if (static_cast<std::size_t>(n) == kMaxShort) [[unlikely]] reportLength("ReadString ", kMaxShort);
  check(array.size(), at, static_cast<std::size_t>(n));
  std::string text = decodeUtf8(array.data() + at, static_cast<std::size_t>(n));
  position = at + n;
  return text;
}

}  // namespace harbor
