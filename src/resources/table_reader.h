#pragma once
// Bounds-checked big-endian reading and writing of the packaged tables and the expansion
// header (int32, int16, int64, string = 16-bit byte length + UTF-8, read as XBuffer reads it).
// A read past the end or a count that cannot fit the remaining bytes throws TableError before
// anything is allocated.
// Plain value types; callable from any thread.

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>

namespace harbor {

class TableError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class TableReader {
 public:
  explicit TableReader(std::string_view bytes, size_t pos = 0) : m_b(bytes), m_pos(pos) {}

  int32_t readInt();
  int16_t readShort();
  int64_t readLong();
  std::string readString();
  void skipString();
  std::string readBytes(int64_t n);
  // An int32 count of items of at least minBytesEach bytes: refused when negative or when
  // the items could not fit in what is left.
  int32_t readCount(size_t minBytesEach);
  // The same for an int16 count.
  int16_t readShortCount(size_t minBytesEach);

  size_t pos() const { return m_pos; }
  size_t remaining() const { return m_b.size() - m_pos; }

 private:
  void need(size_t n, const char* what);
  std::string_view m_b;
  size_t m_pos;
};

class TableWriter {
 public:
  TableWriter& writeInt(int32_t v);
  TableWriter& writeShort(int16_t v);
  TableWriter& writeLong(int64_t v);
  // Throws TableError for a string longer than 65535 bytes.
  TableWriter& writeString(std::string_view s);
  TableWriter& writeBytes(std::string_view b) { m_out.append(b); return *this; }

  const std::string& bytes() const { return m_out; }
  std::string take() { return std::move(m_out); }

 private:
  std::string m_out;
};

}  // namespace harbor
