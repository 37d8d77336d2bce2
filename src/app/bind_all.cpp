#include "app/bind_all.h"

#include "core/core_bindings.h"
#include "core/fixed_point_bindings.h"
#include "net/net_bindings.h"
#include "resources/res_manager_bindings.h"

namespace harbor::app {

std::vector<scripthost::BindingStep> BindAll() {
  return {
      {"core services", &bindCoreServices},
      {"fixed point", &registerFixedPointBindings},
      {"resource cache", &bindResourceCache},
      {"network", &bindNet},
  };
}

void InstallBindings() { scripthost::ILScriptBinder::SetGeneratedBindings(BindAll()); }

}  // namespace harbor::app
