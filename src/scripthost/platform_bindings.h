#pragma once
// The platform's classes offered to scripts, each kind with its own bind function, in their Lua
// form. Lua's own tables stand in for the generic lists, dictionaries, queues and stacks, and the
// single main thread for the monitor lock (every script call runs on it). Called once per domain
// on the main thread, before the subsystems' bindings (which hand these types out).
//
//   bindEngine      engine.*: Vector2, Color, SceneObject (beyond what the resource cache
//                   binds), Component, Transform, Time, Screen, Touch, Input, PlayerPrefs,
//                   Application, WebRequest, Bundle, GUILayout (wait objects: engine.Wait,
//                   bound with the scheduler)
//   bindUi          ui.*: the UI layer's elements, controllers, events and element factory
//   bindJson        engine.JsonNode: parse, read, build and dump JSON trees
//   bindStdlib      sys.*: JaroWinkler, MD5, SHA256, RSA, Xml, Regex

#include "platform/script/domain.h"

namespace harbor::scripthost {

void bindEngine(script::Domain& domain);
void bindUi(script::Domain& domain);
// The UI kinds as classes, in their hierarchy, without members (bindUi adds those): what the UI
// adapters need before the bindings run. Idempotent.
void declareUiClasses(script::Domain& domain);
void bindJson(script::Domain& domain);
void bindStdlib(script::Domain& domain);

}  // namespace harbor::scripthost
