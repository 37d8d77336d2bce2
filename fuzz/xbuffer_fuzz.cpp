// XBuffer readers over hostile bytes: the first byte picks the reads, the rest is the array.
// Every read either succeeds inside the array or raises XBufferOutOfIndexException; a string
// read is always valid UTF-8 (reading it back through the codec gives it unchanged).

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <string>
#include <vector>

#include "core/xbuffer.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2) return 0;
  const std::uint8_t plan = data[0];
  std::span<const std::uint8_t> bytes(data + 1, size - 1);
  int pos = static_cast<int>(data[1] % 4) - 1;  // sometimes a negative position
  for (int step = 0; step < 64; ++step) {
    const int before = pos;
    try {
      switch ((plan + step) % 9) {
        case 0: harbor::XBuffer::ReadInt(bytes, pos); break;
        case 1: harbor::XBuffer::ReadShort(bytes, pos); break;
        case 2: harbor::XBuffer::ReadLong(bytes, pos); break;
        case 3: harbor::XBuffer::ReadFloat(bytes, pos); break;
        case 4: harbor::XBuffer::ReadDouble(bytes, pos); break;
        case 5: harbor::XBuffer::ReadByte(bytes, pos); break;
        case 6: harbor::XBuffer::ReadSByte(bytes, pos); break;
        case 7: harbor::XBuffer::ReadBool(bytes, pos); break;
        default: {
          const std::string text = harbor::XBuffer::ReadString(bytes, pos);
          if (text.size() <= 65535) {
            std::vector<std::uint8_t> copy(text.size() + 2);
            int w = 0, r = 0;
            harbor::XBuffer::WriteString(text, copy, w);
            if (harbor::XBuffer::ReadString(copy, r) != text) std::abort();
          }
        }
      }
      if (pos < before || pos > static_cast<int>(bytes.size())) std::abort();
    } catch (const harbor::XBufferOutOfIndexException&) {
      if (pos != before) std::abort();  // a failed read leaves the position
      pos = before + 1;
    }
  }
  return 0;
}
