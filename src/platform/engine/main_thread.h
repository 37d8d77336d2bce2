#pragma once
// The main thread and the queue through which other threads hand it work. The main thread is
// the one that created the current World (the process's first thread until then). The world
// drains the queue once a frame, before the pending starts.

#include <cstddef>
#include <functional>

namespace harbor::engine {

bool isMainThread();
// Makes the calling thread the main thread. World's constructor calls it.
void setMainThread();

// Any thread. Runs fn on the main thread at the next drain, in posting order.
void postToMainThread(std::function<void()> fn);
// Main thread. Runs everything posted so far (and what that posts in turn is left for the next
// drain); an exception from one job is logged and the others still run. Returns the number run.
size_t runMainThreadQueue();

}  // namespace harbor::engine
