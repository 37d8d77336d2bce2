#pragma once
// Readers of the component fields a scene-object template carries, shared by the factories of
// the components that take them. Main thread only.
//
// Forms (a missing member keeps the fallback's):
//   vector {"x", "y", "z", "w"}; colour {"r", "g", "b", "a"};
//   image {"name", "width", "height"}: a texture of that size without pixels (null: no image);
//   drawable: the path of an object of the same copy (instantiate.h) whose Drawable is meant.
// The engine's own template type "Drawable" takes "kind" ("mesh" (default), "particle",
// "other"), "lightmapIndex", "lightmapScaleOffset" (vector), "sortingLayerName" and
// "sortingOrder". A field of the wrong form throws std::runtime_error, so the component is
// left out with an error line.

#include <memory>
#include <string>

#include "platform/engine/color.h"
#include "platform/engine/json_tree.h"
#include "platform/engine/render_data.h"
#include "platform/engine/scene_object.h"
#include "platform/engine/texture.h"
#include "platform/engine/vec.h"

namespace harbor::engine::template_fields {

Vec3 vec3(const JsonNode& node, Vec3 fallback = {});
Vec4 vec4(const JsonNode& node, Vec4 fallback = {});
Color color(const JsonNode& node, Color fallback = {});
std::shared_ptr<Texture> image(const JsonNode& node);
// The Drawable of the object at path below root ("" root itself); null when there is none.
Drawable* drawableAt(SceneObject& root, const std::string& path);
// The factory of the template type "Drawable".
std::unique_ptr<Component> drawable(const JsonNode& fields);

// Throws the error of a field of the wrong form.
[[noreturn]] void badField(const char* key, const JsonNode& value);

// The value of an enum field given as its number, checked against the enum's values; the
// fallback when the field is absent.
template <class E, size_t N>
E enumValue(const JsonNode& fields, const char* key, E fallback, const E (&values)[N]) {
  const JsonNode* v = fields.find(key);
  if (!v) return fallback;
  if (v->kind() == JsonNode::Kind::Number)
    for (E e : values)
      if (v->asDouble() == static_cast<double>(static_cast<int>(e))) return e;
  badField(key, *v);
}

}  // namespace harbor::engine::template_fields
