#pragma once
// The JSON package's compact tagged form, in which the store keeps its state files.
// Layout (little-endian): one node = tag byte + body.
//   1 array   int32 n, n nodes          5 double  float64
//   2 object  int32 n, n (key, node)    6 bool    1 byte, 0 false
//   3 text    string                    7 float   float32
//   4 int     int32
// string = byte length as an unsigned LEB128 number, then the UTF-8 bytes.
// Readers ignore bytes after the root node. Pure functions; callable from any thread.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "platform/engine/json_tree.h"

namespace harbor::engine {

class StoredTree {
 public:
  enum Tag : uint8_t { Array = 1, Object = 2, Text = 3, Int = 4, Double = 5, Bool = 6, Float = 7 };

  // The tag a scalar of this text is stored with: int, else float, else double when
  // the number written back gives exactly the text; else bool for "true"/"false"; else text.
  // Numbers are written back culture-independently with the shortest round-trip digits, in
  // fixed notation unless the decimal exponent is -5 or below, or at least 7 (float) / 15
  // (double): "7.5", "2147483648" (a double), "1E+15".
  static Tag scalarTag(std::string_view text);

  static std::string encode(const JsonNode& root);
  // nullopt with *error on truncation, an unknown tag or a count past the end.
  static std::optional<JsonNode> decode(std::string_view bytes, std::string* error = nullptr);

  // Writes through FileLayer::Replace (temporary file beside `path`, then a rename; the folder
  // is created), so a kill leaves the old or the new file.
  static bool Save(const JsonNode& root, const std::filesystem::path& path, std::string* error = nullptr);
  static std::optional<JsonNode> Load(const std::filesystem::path& path, std::string* error = nullptr);

  // Deepest nesting a reader accepts.
  static constexpr int kMaxDepth = 256;
};

}  // namespace harbor::engine
