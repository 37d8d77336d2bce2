#pragma once
// Named timed calls owned by a component: each runs once, after a delay of scaled game time, on
// the main thread during the frame's updates. A call survives the deactivation of its owner's
// object and ends, unrun, with its owner. Calls are driven by a hidden root object of the world
// ("TimedCalls", kept across scene loads). Main thread only.

#include <functional>
#include <string>

#include "platform/engine/component.h"

namespace harbor::engine {

// A delay of 0 or less runs at the next frame's updates.
void callLater(Component& owner, std::string name, float delay, std::function<void()> call);
// Cancels every pending call of this name of the owner.
void cancelCall(const Component& owner, const std::string& name);
bool isCallPending(const Component& owner, const std::string& name);

}  // namespace harbor::engine
