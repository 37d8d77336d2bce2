/*
 * Finds scene objects by a slash-separated path and builds such a path from an object. A path is
 * cut into its non-empty segments, which walk matches one level at a time down the tree.
 * findByPath takes the first segment from the world's roots, findChildByPath from the children of
 * the given object.
 */
#include "platform/engine/scene_query.h"

#include "platform/engine/transform.h"

namespace harbor::engine {
namespace {

std::vector<std::string_view> segments(std::string_view path) {
  std::vector<std::string_view> out;
  size_t start = 0;
  while (start <= path.size()) {
    size_t slash = path.find('/', start);
    if (slash == std::string_view::npos) slash = path.size();
    if (slash > start) out.push_back(path.substr(start, slash - start));
    start = slash + 1;
  }
  return out;
}

// parts[index] is the name wanted among the children of `from`. A dead end falls back to the next
// sibling of the same name: for "a/b/c" with two children b, the second is tried when the first
// has no c.
SceneObject* walk(const SceneObject& from, const std::vector<std::string_view>& parts, size_t index) {
  if (index == parts.size()) return const_cast<SceneObject*>(&from);
  for (Transform* child : from.transform().children()) {
    SceneObject& c = child->sceneObject();
    if (!c.alive() || c.destroying() || c.name() != parts[index]) continue;
    if (SceneObject* found = walk(c, parts, index + 1)) return found;
  }
  return nullptr;
}

}  // namespace

SceneObject* findByPath(const World& world, std::string_view path) {
  auto parts = segments(path);
  if (parts.empty()) return nullptr;
  for (SceneObject* root : world.roots()) {
    if (root->name() != parts[0]) continue;
    if (SceneObject* found = walk(*root, parts, 1)) return found;
  }
  return nullptr;
}

std::string pathOf(const SceneObject& object) {
  std::string path = object.name();
  for (const Transform* t = object.transform().parent(); t; t = t->parent()) path = t->sceneObject().name() + "/" + path;
  return path;
}

SceneObject* findChildByPath(const SceneObject& from, std::string_view path) {
  auto parts = segments(path);
  if (parts.empty()) return nullptr;
  return walk(from, parts, 0);
}

}  // namespace harbor::engine
