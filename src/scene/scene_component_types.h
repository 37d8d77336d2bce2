#pragma once
// Makes every scene component of this library buildable from scene-object templates (each
// under its own type name). Main thread only; call once at start-up, before templates load.

namespace harbor {

void registerSceneComponentTypes();

}  // namespace harbor
