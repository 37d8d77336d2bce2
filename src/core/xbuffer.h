#pragma once
// Big-endian reader and writer of numbers and strings over a caller-owned byte array and a
// caller-owned position, for the file formats and the packet header. Stateless; any thread.
//
// Every operation checks the array before it touches it: a write or read that would pass the
// end, a negative position, or a string length that is negative or longer than what remains
// raises XBufferOutOfIndexException and leaves both array and position unchanged.
//
// Layout: int 4, short 2, long 8, float 4, double 8 (IEEE-754 bit pattern), byte/sbyte/bool 1,
// all most significant byte first; string = short n, then n bytes of UTF-8, no terminator.

#include <bit>
#include <cstdint>
#include <cstring>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>

namespace harbor {

// Raised when an operation would go past the end of the array. Its text names the type, which
// callers of the encoders match on to grow their buffer and retry.
class XBufferOutOfIndexException : public std::out_of_range {
 public:
  XBufferOutOfIndexException()
      : std::out_of_range("Exception of type 'XBufferOutOfIndexException' was thrown.") {}
};

class XBuffer {
 public:
  using Bytes = std::span<std::uint8_t>;
  using ConstBytes = std::span<const std::uint8_t>;

  static constexpr int intSize = 4;
  static constexpr int shortSize = 2;
  static constexpr int longSize = 8;
  static constexpr int floatSize = 4;
  static constexpr int doubleSize = 8;
  static constexpr int byteSize = 1;
  static constexpr int sbyteSize = 1;
  static constexpr int boolSize = 1;

  static void WriteInt(std::int32_t value, Bytes array, int& position) {
    store(static_cast<std::uint32_t>(value), array, position);
  }
  static void WriteShort(std::int16_t value, Bytes array, int& position) {
    store(static_cast<std::uint16_t>(value), array, position);
  }
  static void WriteLong(std::int64_t value, Bytes array, int& position) {
    store(static_cast<std::uint64_t>(value), array, position);
  }
  static void WriteFloat(float value, Bytes array, int& position) {
    store(std::bit_cast<std::uint32_t>(value), array, position);
  }
  static void WriteDouble(double value, Bytes array, int& position) {
    store(std::bit_cast<std::uint64_t>(value), array, position);
  }
  static void WriteByte(std::uint8_t value, Bytes array, int& position) { store(value, array, position); }
  static void WriteSByte(std::int8_t value, Bytes array, int& position) {
    store(static_cast<std::uint8_t>(value), array, position);
  }
  static void WriteBool(bool value, Bytes array, int& position) {
    store(static_cast<std::uint8_t>(value ? 1 : 0), array, position);
  }
  // The bytes of value are taken as UTF-8 text and copied as they are; a null pointer writes the
  // empty string. A length of 32767 or more is reported; 65536 bytes or more cannot be held by
  // the length field and is refused (XBufferOutOfIndexException, nothing written).
  static void WriteString(std::string_view value, Bytes array, int& position) {
    const std::size_t n = value.size();
    check(array.size(), position, shortSize + n);
    if (n >= 32767) [[unlikely]] longString(n);  // reported; refused from 65536 on
    std::uint8_t* at = array.data() + position;
    at[0] = static_cast<std::uint8_t>(n >> 8);
    at[1] = static_cast<std::uint8_t>(n);
    if (n != 0) std::memcpy(at + 2, value.data(), n);
    position += static_cast<int>(shortSize + n);
  }
  static void WriteString(const char* value, Bytes array, int& position) {
    WriteString(value ? std::string_view(value) : std::string_view(), array, position);
  }

  static std::int32_t ReadInt(ConstBytes array, int& position) {
    return static_cast<std::int32_t>(load<std::uint32_t>(array, position));
  }
  static std::int16_t ReadShort(ConstBytes array, int& position) {
    return static_cast<std::int16_t>(load<std::uint16_t>(array, position));
  }
  static std::int64_t ReadLong(ConstBytes array, int& position) {
    return static_cast<std::int64_t>(load<std::uint64_t>(array, position));
  }
  // Decoded from a copy of the bytes: the caller's array is never modified.
  static float ReadFloat(ConstBytes array, int& position) {
    return std::bit_cast<float>(load<std::uint32_t>(array, position));
  }
  static double ReadDouble(ConstBytes array, int& position) {
    return std::bit_cast<double>(load<std::uint64_t>(array, position));
  }
  static std::uint8_t ReadByte(ConstBytes array, int& position) { return load<std::uint8_t>(array, position); }
  static std::int8_t ReadSByte(ConstBytes array, int& position) {
    return static_cast<std::int8_t>(load<std::uint8_t>(array, position));
  }
  // Any non-zero byte reads as true.
  static bool ReadBool(ConstBytes array, int& position) { return load<std::uint8_t>(array, position) != 0; }
  // A length of 32767 is reported and read on. Malformed UTF-8 reads as U+FFFD, one per maximal
  // invalid subpart, so the result is always valid UTF-8.
  static std::string ReadString(ConstBytes array, int& position);

 private:
  // Throws unless [position, position + size) lies inside an array of the given length.
  // The end also stays within int, so advancing the position cannot overflow it.
  static void check(std::size_t length, int position, std::size_t size) {
    if (position < 0 || size > length || static_cast<std::size_t>(position) > length - size ||
        static_cast<std::size_t>(position) + size > static_cast<std::size_t>(INT32_MAX)) [[unlikely]] {
      outOfIndex();
    }
  }
  [[noreturn, gnu::cold, gnu::noinline]] static void outOfIndex() { throw XBufferOutOfIndexException(); }
  // Reports a string of 32767 bytes or more; throws from 65536 on.
  [[gnu::cold, gnu::noinline]] static void longString(std::size_t n);

  template <class U>
  static U toBig(U bits) {
    if constexpr (std::endian::native == std::endian::little) {
      if constexpr (sizeof(U) == 2) return __builtin_bswap16(bits);
      if constexpr (sizeof(U) == 4) return __builtin_bswap32(bits);
      if constexpr (sizeof(U) == 8) return __builtin_bswap64(bits);
    }
    return bits;
  }

  template <class U>
  static void store(U bits, Bytes array, int& position) {
    check(array.size(), position, sizeof(U));
    bits = toBig(bits);
    std::memcpy(array.data() + position, &bits, sizeof(U));
    position += static_cast<int>(sizeof(U));
  }

  template <class U>
  static U load(ConstBytes array, int& position) {
    check(array.size(), position, sizeof(U));
    U bits;
    std::memcpy(&bits, array.data() + position, sizeof(U));
    position += static_cast<int>(sizeof(U));
    return toBig(bits);
  }
};

static_assert(std::endian::native == std::endian::little || std::endian::native == std::endian::big);

}  // namespace harbor
