#include "scripthost/timeline_adapters.h"

#include "platform/script/binding.h"
#include "scripthost/il_script_binder.h"

namespace harbor::scripthost {

void ILPlayableAssetAdapter::Register(script::Domain& domain) {
  script::bindClass<timeline::PlayableAsset>(domain, "engine.PlayableAsset");
  script::registerAdapter<timeline::PlayableAsset, Adaptor>(domain);
}

void ILPlayableBehaviourAdapter::Register(script::Domain& domain) {
  script::bindClass<timeline::PlayableBehaviour>(domain, "engine.PlayableBehaviour");
  script::registerAdapter<timeline::PlayableBehaviour, Adaptor>(domain);
}

void ILBasePlayableBehaviourAdapter::Register(script::Domain& domain) {
  script::bindClass<timeline::BasicPlayableBehaviour>(domain, "engine.BasicPlayableBehaviour");
  script::registerAdapter<timeline::BasicPlayableBehaviour, Adaptor>(domain);
}

void installTimelineAdapters() {
  ILScriptBinder::SetAdapter("ILPlayableAssetAdapter", &ILPlayableAssetAdapter::Register);
  ILScriptBinder::SetAdapter("ILPlayableBehaviourAdapter", &ILPlayableBehaviourAdapter::Register);
  ILScriptBinder::SetAdapter("ILBasePlayableBehaviourAdapter", &ILBasePlayableBehaviourAdapter::Register);
}

}  // namespace harbor::scripthost
