#pragma once
// The host side of a script object that derives from a host type: the C++ proxy keeps a link to
// its script object (a Lua table) and forwards overridable operations to it (see proxy.h).
// Main thread only.

#include <memory>

#include "platform/script/anchor.h"

struct lua_State;

namespace harbor::script {

// Who keeps whom alive.
//  Engine: the host owns the proxy (a scene component); the proxy pins its script object
//          until the proxy is destroyed.
//  Script: the script object owns the proxy (its userdata holds the shared pointer); the proxy
//          links to the script object weakly, and every shared pointer the host takes from a
//          script pins the script object while it is held.
enum class Ownership { Engine, Script };

class ScriptInstance {
 public:
  ScriptInstance() = default;
  virtual ~ScriptInstance() = default;
  ScriptInstance(const ScriptInstance&) = delete;
  ScriptInstance& operator=(const ScriptInstance&) = delete;

  // Links the script object at `index` of L's stack.
  void link(lua_State* L, int index, Ownership ownership);
  bool linked() const;
  Ownership ownership() const { return m_ownership; }
  // Pushes the script object and returns true, or pushes nothing and returns false.
  bool pushInstance(lua_State* L) const;
  const std::shared_ptr<Anchor>& anchor() const { return m_anchor; }

 private:
  std::shared_ptr<Anchor> m_anchor;
  Ownership m_ownership = Ownership::Script;
  LuaRef m_strong;  // Engine ownership only
};

// Makes the userdata on top of L's stack (popped) the host object of the script object at
// `objectIndex`: host methods called on the script object then reach it. For engine-owned
// proxies, whose userdata holds a weak handle.
void setHostObject(lua_State* L, int objectIndex);

}  // namespace harbor::script
