#include "platform/engine/layers.h"

#include <array>

namespace harbor::engine {
namespace {

std::array<std::string, Layers::kCount> builtIn() {
  std::array<std::string, Layers::kCount> names;
  names[0] = "Default";
  names[1] = "TransparentFX";
  names[2] = "Ignore Raycast";
  names[4] = "Water";
  names[5] = "UI";
  return names;
}

std::array<std::string, Layers::kCount>& names() {
  static std::array<std::string, Layers::kCount> table = builtIn();
  return table;
}

}  // namespace

int Layers::NameToLayer(std::string_view name) {
  if (name.empty()) return -1;
  for (int i = 0; i < kCount; ++i)
    if (names()[static_cast<size_t>(i)] == name) return i;
  return -1;
}

const std::string& Layers::LayerToName(int layer) {
  static const std::string none;
  return layer >= 0 && layer < kCount ? names()[static_cast<size_t>(layer)] : none;
}

void Layers::SetName(int layer, std::string name) {
  if (layer >= 0 && layer < kCount) names()[static_cast<size_t>(layer)] = std::move(name);
}

void Layers::reset() { names() = builtIn(); }

}  // namespace harbor::engine
