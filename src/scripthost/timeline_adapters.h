#pragma once
// Script classes deriving from the timeline's playable asset and behaviours. The asset proxy
// gives the empty playable for every graph and owner without calling the script; the behaviour
// proxies forward nothing (the base's code runs) and only carry the script object.

#include "platform/script/domain.h"
#include "platform/timeline/playable.h"
#include "scripthost/script_adapters.h"

namespace harbor::scripthost {

class ILPlayableAssetAdapter {
 public:
  class Adaptor final : public timeline::PlayableAsset, public TextFormProxy {
   public:
    timeline::Playable CreatePlayable(timeline::PlayableGraph&, engine::SceneObject&) override {
      return timeline::Playable::Null();
    }
  };
  static void Register(script::Domain& domain);
};

class ILPlayableBehaviourAdapter {
 public:
  class Adaptor final : public timeline::PlayableBehaviour, public TextFormProxy {};
  static void Register(script::Domain& domain);
};

class ILBasePlayableBehaviourAdapter {
 public:
  class Adaptor final : public timeline::BasicPlayableBehaviour, public TextFormProxy {};
  static void Register(script::Domain& domain);
};

// The three timeline adapters into ILScriptBinder's slots.
void installTimelineAdapters();

}  // namespace harbor::scripthost
