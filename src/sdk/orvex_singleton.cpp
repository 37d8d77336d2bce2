/*
 * Turns C++ type information into readable class names, and finds or builds chains of scene
 * objects from slash-separated paths. The singleton templates use the names for objects they
 * create and the paths to place a singleton where its class asks.
 */
#include "sdk/orvex_singleton.h"

#include <cxxabi.h>

#include <cstdlib>

#include "platform/engine/world.h"

namespace harbor::sdk {

std::string qualifiedTypeName(const std::type_info& type) {
  int status = 0;
  char* demangled = abi::__cxa_demangle(type.name(), nullptr, nullptr, &status);
  std::string name = status == 0 && demangled ? demangled : type.name();
  // The demangled text is allocated with malloc, so it is freed here after being copied. On
  // failure the pointer is null, which free accepts.
  std::free(demangled);
  return name;
}

std::string classNameOf(const std::type_info& type) {
  const std::string qualified = qualifiedTypeName(type);
  // The last "::" outside template arguments.
  size_t start = 0;
  // Counts open angle brackets, so that a::Box<b::C> gives Box<b::C> and not C>. A name without
  // "::" is returned whole.
  int depth = 0;
  for (size_t i = 0; i + 1 < qualified.size(); ++i) {
    if (qualified[i] == '<') ++depth;
    else if (qualified[i] == '>') --depth;
    else if (depth == 0 && qualified[i] == ':' && qualified[i + 1] == ':') start = i + 2;
  }
  return qualified.substr(start);
}

engine::SceneObject* OrvexMonoSingletonCreator::FindSceneObject(std::string_view path, bool build, bool dontDestroy) {
  if (path.empty()) return nullptr;
  std::vector<std::string> parts;
  for (size_t from = 0;;) {
    const size_t slash = path.find('/', from);
    // Empty parts are kept: "A//B" gives "A", "" and "B".
    parts.emplace_back(path.substr(from, slash == std::string_view::npos ? std::string_view::npos : slash - from));
    if (slash == std::string_view::npos) break;
    from = slash + 1;
  }
  return FindSceneObject(nullptr, parts, 0, build, dontDestroy);
}

engine::SceneObject* OrvexMonoSingletonCreator::FindSceneObject(engine::SceneObject* root,
                                                                const std::vector<std::string>& subPath, int index,
                                                                bool build, bool dontDestroy) {
  engine::World* world = engine::World::current();
  if (!world) return nullptr;
  for (size_t i = index < 0 ? 0 : static_cast<size_t>(index); i < subPath.size(); ++i) {
    const std::string& name = subPath[i];
    engine::SceneObject* found = nullptr;
    if (!root) {
      found = world->find(name);
    } else {
      for (engine::Transform* child : root->transform().children())
        if (child->sceneObject().alive() && child->sceneObject().name() == name) {
          found = &child->sceneObject();
          break;
        }
    }
    if (!found && build) {
      found = world->createObject(name).get();
      if (root) found->transform().setParent(&root->transform());
      // Only the first part of the path can be marked, and only when it was built here; an object
      // that was found stays as it is.
      if (i == 0 && dontDestroy && !IsUnitTestMode) found->dontDestroyOnLoad();
    }
    if (!found) return nullptr;
    if (i + 1 == subPath.size()) return found;
    root = found;
  }
  // Reached when index is already at or past the end of subPath.
  return nullptr;
}

}  // namespace harbor::sdk
