#pragma once
// The assets a bundle holds: text or bytes, scene-object templates, sprites, shaders, audio
// clips (those three carry their bytes only) and textures (texture.h). Main thread only.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/json_tree.h"

namespace harbor::engine {

enum class AssetType : uint8_t { Text = 1, Template = 2, Sprite = 3, Shader = 4, Audio = 5, Texture = 6 };

// The asset type numbered `number`; none for a number that names no type.
inline std::optional<AssetType> assetTypeOf(long long number) {
  if (number < static_cast<int>(AssetType::Text) || number > static_cast<int>(AssetType::Texture)) return std::nullopt;
  return static_cast<AssetType>(number);
}

class Asset {
 public:
  Asset(AssetType type, std::string name, std::string data)
      : m_type(type), m_name(std::move(name)), m_data(std::move(data)) {}
  virtual ~Asset() = default;

  AssetType type() const { return m_type; }
  const std::string& name() const { return m_name; }
  const std::string& bytes() const { return m_data; }
  std::string_view text() const { return m_data; }
  // False once its bundle was unloaded with its loaded objects.
  bool alive() const { return m_alive; }
  void destroy() { m_alive = false; }

 private:
  AssetType m_type;
  std::string m_name;
  std::string m_data;
  bool m_alive = true;
};

// A text asset: its bytes, also readable as text.
using TextAsset = Asset;

// One scene object of a template: its settings, its components (by registered type name, with
// their fields as a JSON object) and its children in order.
struct TemplateComponent {
  std::string type;
  JsonNode fields = JsonNode::object();
};

struct TemplateNode {
  std::string name;
  bool active = true;
  int layer = 0;
  std::string tag;
  std::vector<TemplateComponent> components;
  std::vector<TemplateNode> children;

  // JSON text: {"name":..,"active":..,"layer":..,"tag":..,"components":[{"type":..,"fields":{..}}],
  // "children":[..]}; missing keys keep their defaults.
  static bool FromJson(const JsonNode& json, TemplateNode& out, std::string* error = nullptr);
  JsonNode ToJson() const;
};

// A scene-object template; its data is the JSON text of its root node.
class SceneTemplate : public Asset {
 public:
  SceneTemplate(std::string name, std::string data, TemplateNode root)
      : Asset(AssetType::Template, std::move(name), std::move(data)), m_root(std::move(root)) {}
  const TemplateNode& root() const { return m_root; }

 private:
  TemplateNode m_root;
};

}  // namespace harbor::engine
