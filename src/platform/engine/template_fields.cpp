#include "platform/engine/template_fields.h"

#include <stdexcept>

#include "platform/engine/scene_query.h"

namespace harbor::engine::template_fields {
namespace {

// A member read as a float: absent keeps the fallback, anything but a number is refused.
float number(const JsonNode& node, const char* member, float fallback) {
  const JsonNode* v = node.find(member);
  if (!v) return fallback;
  if (v->kind() != JsonNode::Kind::Number) badField(member, *v);
  return v->asFloat();
}

// An integer member, clamped to int's range as JsonNode::asInt reads it.
int integer(const JsonNode& node, const char* member, int fallback) {
  const JsonNode* v = node.find(member);
  if (!v) return fallback;
  if (v->kind() != JsonNode::Kind::Number) badField(member, *v);
  return v->asInt();
}

void needObject(const JsonNode& node, const char* what) {
  if (!node.isObject()) badField(what, node);
}

}  // namespace

void badField(const char* key, const JsonNode& value) {
  throw std::runtime_error(std::string("field '") + key + "' cannot be " + value.dump());
}

Vec3 vec3(const JsonNode& node, Vec3 fallback) {
  needObject(node, "vector");
  return {number(node, "x", fallback.x), number(node, "y", fallback.y), number(node, "z", fallback.z)};
}

Vec4 vec4(const JsonNode& node, Vec4 fallback) {
  needObject(node, "vector");
  return {number(node, "x", fallback.x), number(node, "y", fallback.y), number(node, "z", fallback.z),
          number(node, "w", fallback.w)};
}

Color color(const JsonNode& node, Color fallback) {
  needObject(node, "colour");
  return {number(node, "r", fallback.r), number(node, "g", fallback.g), number(node, "b", fallback.b),
          number(node, "a", fallback.a)};
}

std::shared_ptr<Texture> image(const JsonNode& node) {
  if (node.isNull()) return nullptr;
  needObject(node, "image");
  const float width = number(node, "width", 0);
  const float height = number(node, "height", 0);
  if (!(width >= 0 && height >= 0 && width <= 65536 && height <= 65536)) badField("image", node);
  const auto w = static_cast<uint32_t>(width);
  const auto h = static_cast<uint32_t>(height);
  return std::make_shared<Texture>(node.get("name").asString(), Texture::Encode(w, h), w, h);
}

Drawable* drawableAt(SceneObject& root, const std::string& path) {
  SceneObject* object = path.empty() ? &root : findChildByPath(root, path);
  return object ? object->getComponent<Drawable>() : nullptr;
}

std::unique_ptr<Component> drawable(const JsonNode& fields) {
  DrawableKind kind = DrawableKind::Mesh;
  if (const JsonNode* k = fields.find("kind")) {
    const std::string name = k->isScalar() ? k->asString() : std::string();
    if (name == "particle") kind = DrawableKind::Particle;
    else if (name == "other") kind = DrawableKind::Other;
    else if (name != "mesh") badField("kind", *k);
  }
  auto d = std::make_unique<Drawable>(kind);
  d->lightmapIndex = integer(fields, "lightmapIndex", d->lightmapIndex);
  if (const JsonNode* v = fields.find("lightmapScaleOffset")) d->lightmapScaleOffset = vec4(*v, d->lightmapScaleOffset);
  if (const JsonNode* v = fields.find("sortingLayerName")) d->sortingLayerName = v->asString();
  d->sortingOrder = integer(fields, "sortingOrder", d->sortingOrder);
  return d;
}

}  // namespace harbor::engine::template_fields
