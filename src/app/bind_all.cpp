/*
 * Collects the binding steps of the subsystems into one ordered table and gives it to
 * ILScriptBinder, along with the adapters and three later delegate registrations. InstallBindings
 * is the way in and takes the table from BindAll; the BinderScriptHost constructor calls it when
 * the binder's table is still empty. The binder's setters are static, so what is installed here is
 * shared by the whole process.
 */
#include "app/bind_all.h"

#include "core/core_bindings.h"
#include "core/fixed_point_bindings.h"
#include "net/net_bindings.h"
#include "resources/res_manager_bindings.h"
#include "resources/resources_bindings.h"
#include "scene/scene_bindings.h"
#include "scripthost/platform_bindings.h"
#include "scripthost/component_adapters.h"
#include "scripthost/script_adapters.h"
#include "scripthost/timeline_adapters.h"
#include "scripthost/ui_adapters.h"
#include "sdk/bridge_bindings.h"
#include "sdk/orvex_bindings.h"
#include "sdk/sdk_bindings.h"
#include "sdk/sdk_glue_bindings.h"
#include "startup/startup_bindings.h"

namespace harbor::app {

// Pairs a readable step name with a function's address, so building the list runs none of the
// steps.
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
      {"scene", &bindScene},
      {"device services", &bindSdk},
      {"SDK glue", &sdk::bindSdkGlue},
      {"store and web-view bridges", &sdk::bindBridges},
      {"publisher SDK", &sdk::bindOrvexSDK},
  };
}

// The lambdas capture nothing and receive the domain as an argument, so they can be stored before
// a domain exists.
void InstallBindings() {
  scripthost::ILScriptBinder::SetGeneratedBindings(BindAll());
  scripthost::installScriptAdapters();
  scripthost::installComponentAdapters();
  scripthost::installTimelineAdapters();
  scripthost::installUiAdapters();
  // After the host's C24: S34, C25, then S35 to S38 and C26 to C38.
  scripthost::ILScriptBinder::SetLaterDelegates({
      [](script::Domain& d) { sdk::registerPurchaseResultSignature(d.delegateManager()); },
      [](script::Domain& d) { sdk::registerOrvexProtocolAgreeConverter(d.delegateManager()); },
      [](script::Domain& d) { sdk::registerOrvexDelegates(d.delegateManager()); },
  });
}

}  // namespace harbor::app
