#pragma once
// host.ByteArray: a mutable byte array shared between scripts and the host (the byte buffers of
// files and packets). Indices are 0-based, as the host's own arrays are, and bounds-checked.
// Main thread only.

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

namespace harbor::script {

class Domain;

struct ByteArray {
  static constexpr std::size_t kMaxSize = std::size_t{256} << 20;  // refuse absurd allocations

  ByteArray() = default;
  explicit ByteArray(std::size_t size) : data(size) {}
  explicit ByteArray(std::string_view bytes) : data(bytes.begin(), bytes.end()) {}

  std::span<std::uint8_t> span() { return data; }
  std::span<const std::uint8_t> span() const { return data; }

  std::vector<std::uint8_t> data;
};

// ByteArray.new(size), ByteArray.fromString(text), bytes.Length, #bytes, bytes:get(i),
// bytes:set(i, value), bytes:toString([start [, count]]).
void bindByteArray(Domain& domain);

}  // namespace harbor::script
