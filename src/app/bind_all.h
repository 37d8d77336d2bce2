#pragma once
// The bind functions of every subsystem, in the order ILScriptBinder::Bind runs them: the one
// place that knows them all (each subsystem keeps its own bind function). Install once at start,
// before the hand-over.

#include <vector>

#include "scripthost/il_script_binder.h"

namespace harbor::app {

std::vector<scripthost::BindingStep> BindAll();
// ILScriptBinder::SetGeneratedBindings(BindAll()).
void InstallBindings();

}  // namespace harbor::app
