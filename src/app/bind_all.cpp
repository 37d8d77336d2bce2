#include "app/bind_all.h"

#include "core/core_bindings.h"
#include "core/fixed_point_bindings.h"
#include "net/net_bindings.h"
#include "resources/res_manager_bindings.h"
#include "resources/resources_bindings.h"
#include "scripthost/platform_bindings.h"
#include "sdk/sdk_bindings.h"
#include "startup/startup_bindings.h"

namespace harbor::app {

std::vector<scripthost::BindingStep> BindAll() {
  return {
      // The platform first: the subsystems hand out its types.
      {"engine", &scripthost::bindEngine},
      {"json", &scripthost::bindJson},
      {"ui", &scripthost::bindUi},
      {"standard library", &scripthost::bindStdlib},
      {"core services", &bindCoreServices},
      {"fixed point", &registerFixedPointBindings},
      {"resource cache", &bindResourceCache},
      {"resources", &bindResources},
      {"start-up", &bindStartup},
      {"network", &bindNet},
      {"device services", &bindSdk},
  };
}

void InstallBindings() { scripthost::ILScriptBinder::SetGeneratedBindings(BindAll()); }

}  // namespace harbor::app
