/*
 * Checks XBuffer's big-endian readers and writers against literal bytes, by round trips and at the
 * edges of the array. Each call takes the array and a position by reference and moves the position
 * past the bytes it used, so fields come back when read in the order they were written. Strings
 * carry a two-byte length in front, and malformed UTF-8 is replaced on reading. A call that
 * doesn't fit throws and leaves array and position as they were. Log captures show the error
 * reported for strings of 32767 bytes or more.
 */
#include "core/xbuffer.h"

#include <gtest/gtest.h>

#include <bit>
#include <climits>
#include <cmath>
#include <functional>
#include <limits>
#include <vector>

#include "platform/engine/console_log.h"

namespace harbor {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Writes with one writer into an exact-size array and returns the bytes.
Bytes written(int size, const std::function<void(XBuffer::Bytes, int&)>& write) {
  Bytes out(static_cast<std::size_t>(size));
  int pos = 0;
  write(out, pos);
  // The exact size makes both errors visible: a writer that needs more room throws, and one that
  // advances too little fails here.
  EXPECT_EQ(pos, size);
  return out;
}

TEST(XBuffer, WritersProduceBigEndianBytes) {
  struct Case {
    const char* name;
    int size;
    std::function<void(XBuffer::Bytes, int&)> write;
    Bytes expected;
  };
  // -2.5 is -1.25 * 2, which gives the double C004 followed by zeros. A null string is written
  // like an empty one, so a reader can't tell them apart. String lengths count bytes, not
  // characters: two characters of three bytes each give the prefix 0006.
  const Case cases[] = {
      {"int 258", 4, [](auto a, int& p) { XBuffer::WriteInt(258, a, p); }, {0x00, 0x00, 0x01, 0x02}},
      {"int min", 4, [](auto a, int& p) { XBuffer::WriteInt(INT32_MIN, a, p); }, {0x80, 0x00, 0x00, 0x00}},
      {"int -1", 4, [](auto a, int& p) { XBuffer::WriteInt(-1, a, p); }, {0xFF, 0xFF, 0xFF, 0xFF}},
      {"short -2", 2, [](auto a, int& p) { XBuffer::WriteShort(-2, a, p); }, {0xFF, 0xFE}},
      {"long", 8, [](auto a, int& p) { XBuffer::WriteLong(0x0102030405060708LL, a, p); },
       {0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08}},
      {"long min", 8, [](auto a, int& p) { XBuffer::WriteLong(INT64_MIN, a, p); },
       {0x80, 0, 0, 0, 0, 0, 0, 0}},
      {"float 1.0", 4, [](auto a, int& p) { XBuffer::WriteFloat(1.0f, a, p); }, {0x3F, 0x80, 0x00, 0x00}},
      {"float -0.0", 4, [](auto a, int& p) { XBuffer::WriteFloat(-0.0f, a, p); }, {0x80, 0x00, 0x00, 0x00}},
      {"double 1.0", 8, [](auto a, int& p) { XBuffer::WriteDouble(1.0, a, p); },
       {0x3F, 0xF0, 0, 0, 0, 0, 0, 0}},
      {"double -2.5", 8, [](auto a, int& p) { XBuffer::WriteDouble(-2.5, a, p); },
       {0xC0, 0x04, 0, 0, 0, 0, 0, 0}},
      {"byte 255", 1, [](auto a, int& p) { XBuffer::WriteByte(255, a, p); }, {0xFF}},
      {"sbyte -1", 1, [](auto a, int& p) { XBuffer::WriteSByte(-1, a, p); }, {0xFF}},
      {"bool true", 1, [](auto a, int& p) { XBuffer::WriteBool(true, a, p); }, {0x01}},
      {"bool false", 1, [](auto a, int& p) { XBuffer::WriteBool(false, a, p); }, {0x00}},
      {"string abc", 5, [](auto a, int& p) { XBuffer::WriteString("abc", a, p); },
       {0x00, 0x03, 0x61, 0x62, 0x63}},
      {"string empty", 2, [](auto a, int& p) { XBuffer::WriteString("", a, p); }, {0x00, 0x00}},
      {"string null", 2, [](auto a, int& p) { XBuffer::WriteString(static_cast<const char*>(nullptr), a, p); },
       {0x00, 0x00}},
      {"string utf8", 8, [](auto a, int& p) { XBuffer::WriteString("\xE4\xB8\xAD\xE6\x96\x87", a, p); },
       {0x00, 0x06, 0xE4, 0xB8, 0xAD, 0xE6, 0x96, 0x87}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(written(c.size, c.write), c.expected);
  }
}

TEST(XBuffer, ReadersDecodeBigEndianBytes) {
  // The test picks offsets in this one array: 0 for the short and the single bytes, 4 and 5 for
  // the booleans, and 6 to 9 for the int 0x00000102 = 258.
  Bytes data = {0xFF, 0xFE, 0xFF, 0xFF, 0x02, 0x00, 0x00, 0x00, 0x01, 0x02};
  int pos = 0;
  EXPECT_EQ(XBuffer::ReadShort(data, pos), -2);
  EXPECT_EQ(pos, 2);
  // The position belongs to the caller, so setting it back lets the same byte be read as another
  // type: FF is 255 as a byte and -1 as a signed byte.
  pos = 0;
  EXPECT_EQ(XBuffer::ReadByte(data, pos), 255);
  pos = 0;
  EXPECT_EQ(XBuffer::ReadSByte(data, pos), -1);
  pos = 4;
  EXPECT_TRUE(XBuffer::ReadBool(data, pos));  // 02 reads as true
  EXPECT_FALSE(XBuffer::ReadBool(data, pos));
  pos = 6;
  EXPECT_EQ(XBuffer::ReadInt(data, pos), 258);
  EXPECT_EQ(pos, 10);

  // An empty string uses up its two length bytes and nothing more, so the second string starts at
  // offset 2.
  Bytes str = {0x00, 0x00, 0x00, 0x02, 0x68, 0x69};
  pos = 0;
  EXPECT_EQ(XBuffer::ReadString(str, pos), "");
  EXPECT_EQ(pos, 2);
  EXPECT_EQ(XBuffer::ReadString(str, pos), "hi");
  EXPECT_EQ(pos, 6);
}

TEST(XBuffer, NumbersRoundTripBitExactly) {
  const std::int32_t ints[] = {0, 1, -1, INT32_MIN, INT32_MAX, 258};
  const std::int64_t longs[] = {0, -1, INT64_MIN, INT64_MAX, 1LL << 40};
  // A signalling NaN turns quiet when it is converted between float and double, so it survives
  // just where the bits are copied as they are.
  const std::uint32_t floatBits[] = {0x00000000, 0x80000000 /* -0.0 */, 0x7FC00001 /* NaN payload */,
                                     0x7F800001 /* signalling NaN */, 0x00000001 /* denormal */, 0xFF800000};
  const std::uint64_t doubleBits[] = {0x8000000000000000ull, 0x7FF8000000000123ull, 0x7FF0000000000001ull,
                                      0x0000000000000001ull, 0xFFF0000000000000ull};
  // Eight bytes hold the widest type. Narrower values use the front and leave old bytes behind
  // them, which their readers must not take in.
  Bytes buf(8);
  for (auto v : ints) {
    int w = 0, r = 0;
    XBuffer::WriteInt(v, buf, w);
    EXPECT_EQ(XBuffer::ReadInt(buf, r), v);
  }
  for (auto v : longs) {
    int w = 0, r = 0;
    XBuffer::WriteLong(v, buf, w);
    EXPECT_EQ(XBuffer::ReadLong(buf, r), v);
  }
  for (auto bits : floatBits) {
    int w = 0, r = 0;
    XBuffer::WriteFloat(std::bit_cast<float>(bits), buf, w);
    // Compared as bits because a NaN is unequal even to itself, and because -0.0 == 0.0 would hide
    // a lost sign.
    EXPECT_EQ(std::bit_cast<std::uint32_t>(XBuffer::ReadFloat(buf, r)), bits);
  }
  for (auto bits : doubleBits) {
    int w = 0, r = 0;
    XBuffer::WriteDouble(std::bit_cast<double>(bits), buf, w);
    EXPECT_EQ(std::bit_cast<std::uint64_t>(XBuffer::ReadDouble(buf, r)), bits);
  }
  // 257 is 0x0101, so each step moves both bytes by one. The 256 values from 0x8000 to 0x7FFF show
  // every low byte and every high byte once, and swapped bytes would be noticed.
  for (int v = -32768; v <= 32767; v += 257) {
    int w = 0, r = 0;
    XBuffer::WriteShort(static_cast<std::int16_t>(v), buf, w);
    EXPECT_EQ(XBuffer::ReadShort(buf, r), v);
  }
}

TEST(XBuffer, ReadingFloatAndDoubleLeavesTheArrayUnchanged) {
  Bytes data = {0x3F, 0x80, 0x00, 0x00, 0x3F, 0xF0, 0, 0, 0, 0, 0, 0};
  const Bytes original = data;
  // A reader that reversed the bytes in place would pass the first round and fail the second.
  for (int round = 0; round < 2; ++round) {
    int pos = 0;
    EXPECT_EQ(XBuffer::ReadFloat(data, pos), 1.0f);
    EXPECT_EQ(XBuffer::ReadDouble(data, pos), 1.0);
  }
  EXPECT_EQ(data, original);
}

TEST(XBuffer, OutOfRangeOperationsThrowAndChangeNothing) {
  struct Case {
    const char* name;
    std::size_t size;
    int position;
    std::function<void(Bytes&, int&)> op;
  };
  // Position 3 in two bytes and position INT_MIN are there for the check itself: an unsigned size
  // minus position would wrap to a huge number, and a 32-bit subtraction of INT_MIN can overflow.
  // "abc" needs 2 + 3 = 5 bytes and finds 4, so the length prefix must not go out before the whole
  // string is known to fit.
  const Case cases[] = {
      {"WriteInt into 3 bytes", 3, 0, [](Bytes& a, int& p) { XBuffer::WriteInt(1, a, p); }},
      {"WriteLong at end-7", 10, 3, [](Bytes& a, int& p) { XBuffer::WriteLong(1, a, p); }},
      {"WriteByte at end", 4, 4, [](Bytes& a, int& p) { XBuffer::WriteByte(1, a, p); }},
      {"WriteShort negative position", 4, -1, [](Bytes& a, int& p) { XBuffer::WriteShort(1, a, p); }},
      {"WriteString too long", 4, 0, [](Bytes& a, int& p) { XBuffer::WriteString("abc", a, p); }},
      {"WriteString into empty", 0, 0, [](Bytes& a, int& p) { XBuffer::WriteString("", a, p); }},
      {"ReadInt past end", 3, 0, [](Bytes& a, int& p) { XBuffer::ReadInt(a, p); }},
      {"ReadDouble past end", 8, 1, [](Bytes& a, int& p) { XBuffer::ReadDouble(a, p); }},
      {"ReadFloat past end", 4, 2, [](Bytes& a, int& p) { XBuffer::ReadFloat(a, p); }},
      {"ReadBool at end", 2, 2, [](Bytes& a, int& p) { XBuffer::ReadBool(a, p); }},
      {"ReadByte past end", 2, 3, [](Bytes& a, int& p) { XBuffer::ReadByte(a, p); }},
      {"ReadShort negative position", 4, INT_MIN, [](Bytes& a, int& p) { XBuffer::ReadShort(a, p); }},
      {"ReadString without length", 1, 0, [](Bytes& a, int& p) { XBuffer::ReadString(a, p); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The fill value differs from what the writers would store, so even a stray zero byte shows
    // up.
    Bytes data(c.size, 0xAB);
    const Bytes before = data;
    int pos = c.position;
    EXPECT_THROW(c.op(data, pos), XBufferOutOfIndexException);
    EXPECT_EQ(pos, c.position);
    EXPECT_EQ(data, before);
  }
}

TEST(XBuffer, HostileStringLengthsThrow) {
  struct Case {
    const char* name;
    Bytes data;
  };
  // The prefix is read as a signed short: FFFF is -1 and 8000 is -32768, and both are refused.
  // Positive lengths are held against the bytes left, 5 against 4 in the third row.
  const Case cases[] = {
      {"negative length", {0xFF, 0xFF, 0x41, 0x42}},
      {"length 32768 reads negative", {0x80, 0x00, 0x41}},
      {"length past the end", {0x00, 0x05, 0x41, 0x42, 0x43, 0x44}},
      {"length 32767 with little data", {0x7F, 0xFF, 0x41}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    int pos = 0;
    EXPECT_THROW(XBuffer::ReadString(c.data, pos), XBufferOutOfIndexException);
    // The position returns to the start of the prefix, so a caller never sees a half-read string.
    EXPECT_EQ(pos, 0);
  }
}

TEST(XBuffer, ExceptionTextNamesItsType) {
  Bytes data(1);
  int pos = 0;
  try {
    XBuffer::ReadInt(data, pos);
    FAIL();
  } catch (const std::exception& e) {
    // Catching std::exception also proves that the type derives from it.
    EXPECT_NE(std::string(e.what()).find("XBufferOutOfIndexException"), std::string::npos);
  }
}

TEST(XBuffer, StringOf32767BytesRoundTripsWithOneReportEachWay) {
  engine::LogCapture log;
  // 32767 is the largest signed short. The report starts at this length and not above it, yet the
  // string still passes both ways.
  const std::string text(32767, 'x');
  Bytes buf(2 + text.size());
  int pos = 0;
  XBuffer::WriteString(text, buf, pos);
  EXPECT_EQ(pos, 32769);
  EXPECT_EQ(buf[0], 0x7F);
  EXPECT_EQ(buf[1], 0xFF);
  EXPECT_EQ(log.texts(engine::LogType::Error),
            std::vector<std::string>{"WriteString len>=short.MaxValue len=32767"});
  pos = 0;
  EXPECT_EQ(XBuffer::ReadString(buf, pos), text);
  EXPECT_EQ(pos, 32769);
  // The capture adds up both directions: one report from the write and one from the read.
  EXPECT_EQ(log.count(engine::LogType::Error), 2u);
  EXPECT_TRUE(log.contains("ReadString len>=short.MaxValue len=32767"));
}

TEST(XBuffer, StringsUpTo65535BytesKeepTheirLowSixteenBits) {
  engine::LogCapture log;
  // 40000 is 0x9C40, which fits in sixteen bits, so the write goes through with a report. As a
  // signed short the same prefix is 40000 - 65536 = -25536, a length that ReadString refuses.
  const std::string text(40000, 'y');
  Bytes buf(2 + text.size());
  int pos = 0;
  XBuffer::WriteString(text, buf, pos);
  EXPECT_EQ(pos, 40002);
  EXPECT_EQ(buf[0], 40000 >> 8);
  EXPECT_EQ(buf[1], 40000 & 0xFF);
  EXPECT_TRUE(log.contains("WriteString len>=short.MaxValue len=40000"));
}

TEST(XBuffer, StringOf65536BytesIsRefusedAndNothingIsWritten) {
  engine::LogCapture log;
  const std::string text(65536, 'z');
  // The array has room for the whole string, so the refusal below comes from the length alone. The
  // low sixteen bits of 65536 are zero, and a truncated prefix would read as an empty string.
  Bytes buf(2 + text.size(), 0);
  int pos = 0;
  EXPECT_THROW(XBuffer::WriteString(text, buf, pos), XBufferOutOfIndexException);
  EXPECT_EQ(pos, 0);
  EXPECT_EQ(buf, Bytes(buf.size(), 0));
  EXPECT_TRUE(log.contains("WriteString len>=short.MaxValue len=65536"));
}

TEST(XBuffer, MalformedUtf8ReadsAsReplacementCharacters) {
  // These three bytes are U+FFFD, the replacement character, in UTF-8.
  const std::string r = "\xEF\xBF\xBD";
  struct Case {
    const char* name;
    // Literals split as in "\x80" "b" end the hex escape, which would otherwise take the b as
    // another digit.
    std::string bytes;
    std::string expected;
  };
  // A sequence that begins validly and is cut off gives one replacement, so E4 B8 becomes one.
  // Where the lead byte or the byte after it can't belong to a valid sequence, each byte is
  // replaced by itself: C0 AF gives two, the surrogate ED A0 80 three.
  const Case cases[] = {
      {"valid mixed", "a\xC3\xA9\xE4\xB8\xAD\xF0\x9F\x98\x80", "a\xC3\xA9\xE4\xB8\xAD\xF0\x9F\x98\x80"},
      {"lone continuation", "a\x80" "b", "a" + r + "b"},
      {"truncated three-byte", "\xE4\xB8", r},
      {"truncated then ascii", "\xE4\xB8" "A", r + "A"},
      {"overlong two-byte", "\xC0\xAF", r + r},
      {"surrogate", "\xED\xA0\x80", r + r + r},
      {"above U+10FFFF", "\xF4\x90\x80\x80", r + r + r + r},
      {"invalid lead byte", "\xFF", r},
      {"truncated four-byte", "\xF0\x9F\x98", r},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Bytes buf(2 + c.bytes.size());
    int pos = 0;
    XBuffer::WriteString(c.bytes, buf, pos);
    pos = 0;
    EXPECT_EQ(XBuffer::ReadString(buf, pos), c.expected);
    // The position follows the stored length and not the decoded one: C0 AF takes up two bytes but
    // reads as six.
    EXPECT_EQ(pos, static_cast<int>(buf.size()));
  }
}

TEST(XBuffer, SequenceOfFieldsAdvancesThePosition) {
  Bytes buf(64);
  int pos = 0;
  XBuffer::WriteInt(7, buf, pos);
  XBuffer::WriteString("name", buf, pos);
  XBuffer::WriteLong(-9, buf, pos);
  XBuffer::WriteBool(true, buf, pos);
  XBuffer::WriteDouble(0.1, buf, pos);
  const int end = pos;
  pos = 0;
  EXPECT_EQ(XBuffer::ReadInt(buf, pos), 7);
  EXPECT_EQ(XBuffer::ReadString(buf, pos), "name");
  EXPECT_EQ(XBuffer::ReadLong(buf, pos), -9);
  EXPECT_TRUE(XBuffer::ReadBool(buf, pos));
  // Plain equality is right even for 0.1, since the bits travel unchanged.
  EXPECT_EQ(XBuffer::ReadDouble(buf, pos), 0.1);
  EXPECT_EQ(pos, end);
  // The string counts 2 + 4 bytes, and the total is 27.
  EXPECT_EQ(end, 4 + 6 + 8 + 1 + 8);
}

}  // namespace
}  // namespace harbor
