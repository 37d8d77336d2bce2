#include "platform/script/byte_array.h"

#include <memory>
#include <stdexcept>
#include <string>

#include "platform/script/binding.h"

namespace harbor::script {

namespace {

void checkIndex(const ByteArray& bytes, std::int64_t index) {
  if (index < 0 || static_cast<std::uint64_t>(index) >= bytes.data.size())
    throw std::out_of_range("index " + std::to_string(index) + " is outside the array of " +
                            std::to_string(bytes.data.size()) + " bytes");
}

}  // namespace

void bindByteArray(Domain& domain) {
  bindClass<ByteArray>(domain, "ByteArray")
      .staticMethod(
          "new",
          [](std::int64_t size) {
            if (size < 0 || static_cast<std::uint64_t>(size) > ByteArray::kMaxSize)
              throw std::length_error("size " + std::to_string(size) + " is not a valid array size");
            return std::make_shared<ByteArray>(static_cast<std::size_t>(size));
          },
          {"size"})
      .staticMethod(
          "fromString",
          [](std::string_view text) {
            if (text.size() > ByteArray::kMaxSize) throw std::length_error("the text is too long");
            return std::make_shared<ByteArray>(text);
          },
          {"text"})
      .property("Length", [](const ByteArray& b) { return static_cast<std::int64_t>(b.data.size()); })
      .metamethod("__len", [](const ByteArray& b) { return static_cast<std::int64_t>(b.data.size()); })
      .method(
          "get",
          [](const ByteArray& b, std::int64_t index) {
            checkIndex(b, index);
            return static_cast<int>(b.data[static_cast<std::size_t>(index)]);
          },
          {"index"})
      .method(
          "set",
          [](ByteArray& b, std::int64_t index, int value) {
            checkIndex(b, index);
            if (value < -128 || value > 255) throw std::out_of_range("value " + std::to_string(value) + " is not a byte");
            b.data[static_cast<std::size_t>(index)] = static_cast<std::uint8_t>(value);
          },
          {"index", "value"})
      .method(
          "toString",
          [](const ByteArray& b, std::optional<std::int64_t> start, std::optional<std::int64_t> count) {
            std::int64_t size = static_cast<std::int64_t>(b.data.size());
            std::int64_t from = start.value_or(0);
            std::int64_t n = count.value_or(size - from);
            if (from < 0 || n < 0 || from > size || n > size - from)
              throw std::out_of_range("range " + std::to_string(from) + "+" + std::to_string(n) +
                                      " is outside the array of " + std::to_string(size) + " bytes");
            return std::string(reinterpret_cast<const char*>(b.data.data()) + from, static_cast<std::size_t>(n));
          },
          {"start", "count"});
}

}  // namespace harbor::script
