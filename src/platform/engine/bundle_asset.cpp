/*
 * Converts scene-object templates between JSON and TemplateNode trees, recursing once per level of
 * children in both directions.
 */
#include "platform/engine/bundle_asset.h"

namespace harbor::engine {

namespace {

// The root is depth 0, so a node at depth 128 is accepted and one at 129 is refused; this bounds
// the recursion in fromJson.
constexpr int kMaxTemplateDepth = 128;

bool fromJson(const JsonNode& json, TemplateNode& out, std::string* error, int depth) {
  if (!json.isObject() || depth > kMaxTemplateDepth) {
    if (error) *error = depth > kMaxTemplateDepth ? "template nested too deeply" : "template node is not an object";
    return false;
  }
  out.name = json.get("name").asString();
  // A missing key means active, so presence is tested before the value is read.
  out.active = json.contains("active") ? json.get("active").asBool() : true;
  out.layer = json.get("layer").asInt();
  out.tag = json.get("tag").asString();
  for (const JsonNode& c : json.get("components").children()) {
    TemplateComponent comp;
    comp.type = c.get("type").asString();
    if (comp.type.empty()) {
      if (error) *error = "component without a type in '" + out.name + "'";
      return false;
    }
    // Fields that are absent or not an object leave the component's default empty object.
    if (c.get("fields").isObject()) comp.fields = c.get("fields");
    out.components.push_back(std::move(comp));
  }
  for (const JsonNode& child : json.get("children").children()) {
    TemplateNode node;
    // One bad descendant fails the whole template; the innermost call has already set the error
    // text.
    if (!fromJson(child, node, error, depth + 1)) return false;
    out.children.push_back(std::move(node));
  }
  return true;
}

}  // namespace

// Clears out first, since fromJson appends components and children to what is there. After a
// failure out may be partly filled.
bool TemplateNode::FromJson(const JsonNode& json, TemplateNode& out, std::string* error) {
  out = TemplateNode();
  return fromJson(json, out, error, 0);
}

// Writes every key, defaults included, in the shape that FromJson reads.
JsonNode TemplateNode::ToJson() const {
  JsonNode n = JsonNode::object();
  n.set("name", name);
  n.set("active", active);
  n.set("layer", layer);
  n.set("tag", tag);
  JsonNode comps = JsonNode::array();
  for (const TemplateComponent& c : components) {
    JsonNode cj = JsonNode::object();
    cj.set("type", c.type);
    cj.set("fields", c.fields);
    comps.add(std::move(cj));
  }
  n.set("components", std::move(comps));
  JsonNode kids = JsonNode::array();
  for (const TemplateNode& c : children) kids.add(c.ToJson());
  n.set("children", std::move(kids));
  return n;
}

}  // namespace harbor::engine
