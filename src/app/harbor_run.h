#pragma once
// One run of the executable: sets the application up from the options, makes the first scene
// with GameLauncher, steps frames on the real clock at the chosen rate while the terminal
// presenter draws the start-up views and answers their questions, and decides the exit status
// (options.h) from how the road ended. The views go to `out`, the log and the one closing line
// to standard error. Main thread only; once per process.
#include <ostream>

#include "app/options.h"

namespace harbor::app {

int RunHarbor(const Options& options, std::ostream& out);

}  // namespace harbor::app
