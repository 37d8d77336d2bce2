#pragma once
// Load priority shared by every loader and caller. Sync bypasses the queues; the numeric
// value is handed to the engine's asynchronous loads.

namespace harbor {

enum class ResPriority : int { Slow = 2, Frame = 3, Async = 4, Sync = 5 };

}  // namespace harbor
