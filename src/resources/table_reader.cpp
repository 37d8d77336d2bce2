#include "resources/table_reader.h"

#include "core/xbuffer.h"

namespace harbor {

void TableReader::need(size_t n, const char* what) {
  if (n > remaining()) {
    throw TableError(std::string("truncated ") + what + " at byte " + std::to_string(m_pos));
  }
}

int32_t TableReader::readInt() {
  need(4, "int");
  auto p = reinterpret_cast<const unsigned char*>(m_b.data() + m_pos);
  m_pos += 4;
  return static_cast<int32_t>((uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | p[3]);
}

int16_t TableReader::readShort() {
  need(2, "short");
  auto p = reinterpret_cast<const unsigned char*>(m_b.data() + m_pos);
  m_pos += 2;
  return static_cast<int16_t>((p[0] << 8) | p[1]);
}

int64_t TableReader::readLong() {
  need(8, "long");
  auto p = reinterpret_cast<const unsigned char*>(m_b.data() + m_pos);
  m_pos += 8;
  uint64_t v = 0;
  for (int i = 0; i < 8; ++i) v = (v << 8) | p[i];
  return static_cast<int64_t>(v);
}

std::string TableReader::readString() {
  // XBuffer's own string: a negative length (0x8000 and up) is refused, a length of 32767 is
  // reported, malformed UTF-8 reads as U+FFFD.
  size_t at = m_pos;
  XBuffer::ConstBytes rest(reinterpret_cast<const uint8_t*>(m_b.data()) + m_pos, remaining());
  int read = 0;
  try {
    std::string s = XBuffer::ReadString(rest, read);
    m_pos += static_cast<size_t>(read);
    return s;
  } catch (const XBufferOutOfIndexException&) {
    throw TableError("truncated or negative-length string at byte " + std::to_string(at));
  }
}

void TableReader::skipString() { readString(); }

std::string TableReader::readBytes(int64_t n) {
  if (n < 0) throw TableError("negative length " + std::to_string(n) + " at byte " + std::to_string(m_pos));
  need(static_cast<size_t>(n), "bytes");
  std::string s(m_b.data() + m_pos, static_cast<size_t>(n));
  m_pos += static_cast<size_t>(n);
  return s;
}

int32_t TableReader::readCount(size_t minBytesEach) {
  size_t at = m_pos;
  int32_t n = readInt();
  if (n < 0 || (minBytesEach && static_cast<uint64_t>(n) > remaining() / minBytesEach)) {
    throw TableError("count " + std::to_string(n) + " at byte " + std::to_string(at) + " does not fit the data");
  }
  return n;
}

int16_t TableReader::readShortCount(size_t minBytesEach) {
  size_t at = m_pos;
  int16_t n = readShort();
  if (n < 0 || (minBytesEach && static_cast<uint64_t>(n) > remaining() / minBytesEach)) {
    throw TableError("count " + std::to_string(n) + " at byte " + std::to_string(at) + " does not fit the data");
  }
  return n;
}

TableWriter& TableWriter::writeInt(int32_t v) {
  auto u = static_cast<uint32_t>(v);
  char b[4] = {char(u >> 24), char(u >> 16), char(u >> 8), char(u)};
  m_out.append(b, 4);
  return *this;
}

TableWriter& TableWriter::writeShort(int16_t v) {
  auto u = static_cast<uint16_t>(v);
  char b[2] = {char(u >> 8), char(u)};
  m_out.append(b, 2);
  return *this;
}

TableWriter& TableWriter::writeLong(int64_t v) {
  auto u = static_cast<uint64_t>(v);
  for (int i = 7; i >= 0; --i) m_out.push_back(char(u >> (8 * i)));
  return *this;
}

TableWriter& TableWriter::writeString(std::string_view s) {
  if (s.size() > 0xFFFF) throw TableError("string of " + std::to_string(s.size()) + " bytes is too long");
  writeShort(static_cast<int16_t>(static_cast<uint16_t>(s.size())));
  m_out.append(s);
  return *this;
}

}  // namespace harbor
