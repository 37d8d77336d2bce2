#pragma once
// The engine's 32 named layers. The built-in names are set at start; the project's own names
// are set by the executable or tests. Main thread only.

#include <string>
#include <string_view>

namespace harbor::engine {

class Layers {
 public:
  static constexpr int kCount = 32;
  // The layer of a name, or -1 when no layer bears it.
  static int NameToLayer(std::string_view name);
  static const std::string& LayerToName(int layer);
  // Names layer 0..31 (an empty name clears it).
  static void SetName(int layer, std::string name);
  // Back to the built-in names only.
  static void reset();
};

}  // namespace harbor::engine
