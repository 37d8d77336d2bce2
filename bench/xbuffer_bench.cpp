// Byte codec throughput: reading and writing ints, longs, floats and ASCII strings through
// XBuffer, against a memcpy + byte-swap loop over the same buffer (the cost floor of a
// bounds-unchecked big-endian codec). Compare bytes_per_second of each pair.

#include <benchmark/benchmark.h>

#include <bit>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "core/xbuffer.h"

namespace {

using harbor::XBuffer;

// A multiple of 4, 8 and 32, so each field size fills the buffer with no tail: 16384 ints or
// floats, 8192 longs or 2048 strings. That is why each benchmark can count the full kBufferBytes
// per iteration.
constexpr int kBufferBytes = 64 * 1024;

// Fixed pattern, the same for each reader: bytes 7, 38, 69 and so on, wrapping at 256 (i = 9 gives
// 286, stored as 30). As 31 is odd, 256 neighbouring bytes are all different.
std::vector<std::uint8_t> filled() {
  std::vector<std::uint8_t> buf(kBufferBytes);
  for (int i = 0; i < kBufferBytes; ++i) buf[i] = static_cast<std::uint8_t>(i * 31 + 7);
  return buf;
}

// U must be 4 or 8 bytes wide, as any other size falls into the 64-bit branch. For 4 bytes,
// 0x01020304 becomes 0x04030201.
template <class U>
U swapped(U v) {
  if constexpr (sizeof(U) == 4) return __builtin_bswap32(v);
  else return __builtin_bswap64(v);
}

// Baseline: load each field with memcpy and swap it.
template <class U>
void BM_Baseline_Read(benchmark::State& state) {
  auto buf = filled();
  for (auto _ : state) {
    // XOR folds each loaded value into one result, so the compiler cannot drop the loads. Handing
    // over only acc, once per pass, leaves it free to unroll or vectorize the loop.
    U acc = 0;
    for (int pos = 0; pos + static_cast<int>(sizeof(U)) <= kBufferBytes; pos += sizeof(U)) {
      U v;
      // memcpy makes the load valid at any alignment and without aliasing trouble; compilers turn
      // it into a plain load.
      std::memcpy(&v, buf.data() + pos, sizeof(U));
      acc ^= swapped(v);
    }
    benchmark::DoNotOptimize(acc);
  }
  state.SetBytesProcessed(state.iterations() * kBufferBytes);
}

template <class U>
void BM_Baseline_Write(benchmark::State& state) {
  std::vector<std::uint8_t> buf(kBufferBytes);
  for (auto _ : state) {
    // The mask cuts the constant to the width of U: 0x05060708 for 32 bits, the whole value for
    // 64.
    U value = 0x0102030405060708ull & static_cast<U>(~U{0});
    for (int pos = 0; pos + static_cast<int>(sizeof(U)) <= kBufferBytes; pos += sizeof(U)) {
      // The value changes with each field, so the loop cannot collapse into a fill with one
      // repeated pattern.
      U v = swapped(value++);
      std::memcpy(buf.data() + pos, &v, sizeof(U));
    }
    // Exposes the buffer's address so that ClobberMemory counts as a possible reader of it.
    // Without the pair, the stores could be removed as never read.
    benchmark::DoNotOptimize(buf.data());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * kBufferBytes);
}

void BM_XBuffer_ReadInt(benchmark::State& state) {
  auto buf = filled();
  for (auto _ : state) {
    std::int32_t acc = 0;
    // pos starts again at 0 on each pass; the loop below has no step of its own and ends only
    // because ReadInt moves pos forward.
    int pos = 0;
    while (pos + XBuffer::intSize <= kBufferBytes) acc ^= XBuffer::ReadInt(buf, pos);
    benchmark::DoNotOptimize(acc);
  }
  state.SetBytesProcessed(state.iterations() * kBufferBytes);
}

void BM_XBuffer_WriteInt(benchmark::State& state) {
  std::vector<std::uint8_t> buf(kBufferBytes);
  for (auto _ : state) {
    // Reset on each pass, so every pass writes the same bytes. 16384 increments from here stay far
    // below the int32 limit, so the signed value++ cannot overflow.
    std::int32_t value = 0x01020304;
    int pos = 0;
    while (pos + XBuffer::intSize <= kBufferBytes) XBuffer::WriteInt(value++, buf, pos);
    benchmark::DoNotOptimize(buf.data());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * kBufferBytes);
}

void BM_XBuffer_ReadLong(benchmark::State& state) {
  auto buf = filled();
  for (auto _ : state) {
    // Same folding as in the int reader, over 8192 values of 8 bytes.
    std::int64_t acc = 0;
    int pos = 0;
    while (pos + XBuffer::longSize <= kBufferBytes) acc ^= XBuffer::ReadLong(buf, pos);
    benchmark::DoNotOptimize(acc);
  }
  state.SetBytesProcessed(state.iterations() * kBufferBytes);
}

void BM_XBuffer_WriteLong(benchmark::State& state) {
  std::vector<std::uint8_t> buf(kBufferBytes);
  for (auto _ : state) {
    std::int64_t value = 0x0102030405060708LL;
    int pos = 0;
    while (pos + XBuffer::longSize <= kBufferBytes) XBuffer::WriteLong(value++, buf, pos);
    benchmark::DoNotOptimize(buf.data());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * kBufferBytes);
}

void BM_Baseline_ReadFloat(benchmark::State& state) {
  auto buf = filled();
  for (auto _ : state) {
    for (int pos = 0; pos + 4 <= kBufferBytes; pos += 4) {
      std::uint32_t bits;
      std::memcpy(&bits, buf.data() + pos, 4);
      // The swap is done on the integer bits and bit_cast then reinterprets them without a numeric
      // conversion.
      float v = std::bit_cast<float>(__builtin_bswap32(bits));
      // Each float is handed over by itself instead of being summed, which would add
      // floating-point work to the timing. BM_XBuffer_ReadFloat does the same, so both sides pay
      // this cost.
      benchmark::DoNotOptimize(v);
    }
  }
  state.SetBytesProcessed(state.iterations() * kBufferBytes);
}

void BM_Baseline_WriteFloat(benchmark::State& state) {
  std::vector<std::uint8_t> buf(kBufferBytes);
  for (auto _ : state) {
    float value = 1.0f;
    for (int pos = 0; pos + 4 <= kBufferBytes; pos += 4) {
      std::uint32_t bits = __builtin_bswap32(std::bit_cast<std::uint32_t>(value));
      std::memcpy(buf.data() + pos, &bits, 4);
      // Reaches 16385 at the end of a pass, well under 2^24, so each step is exact and each field
      // gets a different value.
      value += 1.0f;
    }
    benchmark::DoNotOptimize(buf.data());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * kBufferBytes);
}

void BM_XBuffer_ReadFloat(benchmark::State& state) {
  auto buf = filled();
  for (auto _ : state) {
    int pos = 0;
    // The guard needs a whole field to be left before each read; ReadFloat itself advances pos.
    while (pos + XBuffer::floatSize <= kBufferBytes) {
      float v = XBuffer::ReadFloat(buf, pos);
      benchmark::DoNotOptimize(v);
    }
  }
  state.SetBytesProcessed(state.iterations() * kBufferBytes);
}

void BM_XBuffer_WriteFloat(benchmark::State& state) {
  std::vector<std::uint8_t> buf(kBufferBytes);
  for (auto _ : state) {
    float value = 1.0f;
    int pos = 0;
    while (pos + XBuffer::floatSize <= kBufferBytes) {
      XBuffer::WriteFloat(value, buf, pos);
      value += 1.0f;
    }
    benchmark::DoNotOptimize(buf.data());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * kBufferBytes);
}

// Strings of 30 ASCII bytes: a 2-byte length and the text, 32 bytes a field.
const std::string kText = "player_name_0123456789_abcdefg";
// sizeof counts the closing zero, hence the - 1. The literal is repeated because kText is a
// runtime std::string; change both together, and kField (2 + 30) with them.
static_assert(sizeof("player_name_0123456789_abcdefg") - 1 == 30);
constexpr int kField = 32;

void BM_Baseline_WriteString(benchmark::State& state) {
  std::vector<std::uint8_t> buf(kBufferBytes);
  for (auto _ : state) {
    for (int pos = 0; pos + kField <= kBufferBytes; pos += kField) {
      // The length goes first in big-endian order: 30 is stored as the bytes 00 1E.
      std::uint16_t n = __builtin_bswap16(static_cast<std::uint16_t>(kText.size()));
      std::memcpy(buf.data() + pos, &n, 2);
      std::memcpy(buf.data() + pos + 2, kText.data(), kText.size());
    }
    benchmark::DoNotOptimize(buf.data());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * kBufferBytes);
}

void BM_XBuffer_WriteString(benchmark::State& state) {
  std::vector<std::uint8_t> buf(kBufferBytes);
  for (auto _ : state) {
    // The guard tests for kField bytes, so it fits only while WriteString writes exactly 32 bytes
    // for kText.
    int pos = 0;
    while (pos + kField <= kBufferBytes) XBuffer::WriteString(kText, buf, pos);
    benchmark::DoNotOptimize(buf.data());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * kBufferBytes);
}

// Input for both string readers, written by XBuffer itself. The baseline reader therefore depends
// on WriteString's layout being the 2-byte length followed by the text.
std::vector<std::uint8_t> strings() {
  std::vector<std::uint8_t> buf(kBufferBytes);
  int pos = 0;
  while (pos + kField <= kBufferBytes) XBuffer::WriteString(kText, buf, pos);
  return buf;
}

// Baseline read: the length, then the bytes copied into a std::string (what any reader returns).
void BM_Baseline_ReadString(benchmark::State& state) {
  auto buf = strings();
  for (auto _ : state) {
    for (int pos = 0; pos + kField <= kBufferBytes; pos += kField) {
      std::uint16_t n;
      std::memcpy(&n, buf.data() + pos, 2);
      n = __builtin_bswap16(n);
      // 30 characters exceed the inline buffer of the common std::string implementations, so each
      // read also pays for a heap allocation, here and in the XBuffer reader.
      std::string s(reinterpret_cast<const char*>(buf.data() + pos + 2), n);
      benchmark::DoNotOptimize(s);
    }
  }
  state.SetBytesProcessed(state.iterations() * kBufferBytes);
}

void BM_XBuffer_ReadString(benchmark::State& state) {
  auto buf = strings();
  for (auto _ : state) {
    int pos = 0;
    while (pos + kField <= kBufferBytes) {
      std::string s = XBuffer::ReadString(buf, pos);
      benchmark::DoNotOptimize(s);
    }
  }
  state.SetBytesProcessed(state.iterations() * kBufferBytes);
}

// Each baseline is registered just before its XBuffer counterpart, and results print in this
// order, so the pairs stand together. Name replaces the template spelling with one that matches
// the partner.
BENCHMARK(BM_Baseline_Read<std::uint32_t>)->Name("BM_Baseline_ReadInt");
BENCHMARK(BM_XBuffer_ReadInt);
BENCHMARK(BM_Baseline_Write<std::uint32_t>)->Name("BM_Baseline_WriteInt");
BENCHMARK(BM_XBuffer_WriteInt);
BENCHMARK(BM_Baseline_Read<std::uint64_t>)->Name("BM_Baseline_ReadLong");
BENCHMARK(BM_XBuffer_ReadLong);
BENCHMARK(BM_Baseline_Write<std::uint64_t>)->Name("BM_Baseline_WriteLong");
BENCHMARK(BM_XBuffer_WriteLong);
BENCHMARK(BM_Baseline_ReadFloat);
BENCHMARK(BM_XBuffer_ReadFloat);
BENCHMARK(BM_Baseline_WriteFloat);
BENCHMARK(BM_XBuffer_WriteFloat);
BENCHMARK(BM_Baseline_ReadString);
BENCHMARK(BM_XBuffer_ReadString);
BENCHMARK(BM_Baseline_WriteString);
BENCHMARK(BM_XBuffer_WriteString);

}  // namespace

// Expands to main, so this file has to be linked as a program of its own.
BENCHMARK_MAIN();
