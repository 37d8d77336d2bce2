#pragma once
// Run-on-load hooks: routines a library registers to run once when the application starts
// (the executable calls runLoadHooks after its world exists; tests call it to stand in for the
// start). Main thread only.

namespace harbor::engine {

using LoadHook = void (*)();

// Registers a hook (a hook registered twice runs once). Gives true, for static registrars.
bool addLoadHook(LoadHook hook);
// Runs every registered hook not yet run, in registration order.
void runLoadHooks();
// Lets every hook run again at the next runLoadHooks (tests).
void resetLoadHooks();

}  // namespace harbor::engine
