#include "scripthost/delegates.h"

#include <cstdint>
#include <functional>
#include <string>

#include "core/core_bindings.h"
#include "core/game_event.h"
#include "platform/engine/bundle.h"
#include "platform/engine/bundle_asset.h"
#include "platform/engine/color.h"
#include "platform/engine/transform.h"
#include "platform/script/delegate_manager.h"
#include "platform/script/stack.h"
#include "platform/ui/element.h"
#include "platform/ui/event_dispatcher.h"
#include "scripthost/host_callbacks.h"
#include "scripthost/script_adapters.h"

namespace harbor::scripthost {
namespace {

using script::DelegateManager;
using script::LuaRef;
using MessageAdaptor = ILBaseMessageAdapter::Adaptor;

// The converter of one host callback type, made on first use and kept for the process.
template <class Callback, class Sig>
const std::function<Callback(std::function<Sig>)>& converter() {
  static const std::function<Callback(std::function<Sig>)> convert = [](std::function<Sig> fn) {
    Callback callback;
    callback.fn = std::move(fn);
    return callback;
  };
  return convert;
}

template <class Callback, class Sig>
void registerConverter(DelegateManager& manager) {
  manager.RegisterDelegateConvertor<Callback, Sig>(converter<Callback, Sig>());
}

}  // namespace

void registerDelegates(script::Domain& domain) {
  DelegateManager& m = domain.delegateManager();
  // Signatures. Those over types this host does not have yet are left out in their place:
  // S3 (UI tree node), S12 (engine font), S26 (video player).
  m.RegisterMethodDelegate<GameEvent>();                           // S1
  m.RegisterMethodDelegate<std::string>();                         // S2
  m.RegisterFunctionDelegate<ui::Loader>();                        // S4
  m.RegisterMethodDelegate<ui::Event>();                           // S5
  m.RegisterFunctionDelegate<ui::Container>();                     // S6
  m.RegisterMethodDelegate<float>();                               // S7
  m.RegisterFunctionDelegate<float>();                             // S8
  m.RegisterMethodDelegate<AnyValue>();                            // S9
  m.RegisterFunctionDelegate<AnyValue>();                          // S10
  m.RegisterMethodDelegate<ui::TextField>();                       // S11
  m.RegisterFunctionDelegate<engine::Color>();                     // S13
  m.RegisterMethodDelegate<ui::Image>();                           // S14
  m.RegisterMethodDelegate<ui::Container>();                       // S15
  m.RegisterMethodDelegate<std::string, engine::Bundle>();         // S16
  m.RegisterFunctionDelegate<int, int, int>();                     // S17
  m.RegisterMethodDelegate<std::string, std::string, engine::AssetType>();               // S18
  m.RegisterMethodDelegate<LuaRef>();                              // S19
  m.RegisterFunctionDelegate<std::string, std::string, engine::AssetType, AnyValue>();   // S20
  m.RegisterFunctionDelegate<MessageAdaptor, MessageAdaptor, int>(); // S21
  m.RegisterMethodDelegate<int, ui::Element>();                    // S22
  m.RegisterMethodDelegate<AnyValue>();                            // S23, the same as S9
  m.RegisterMethodDelegate<engine::Color>();                       // S24
  m.RegisterFunctionDelegate<int, std::string>();                  // S25
  m.RegisterFunctionDelegate<LuaRef, LuaRef, int>();               // S27
  m.RegisterFunctionDelegate<std::int64_t>();                      // S28
  m.RegisterMethodDelegate<std::int64_t>();                        // S29
  m.RegisterFunctionDelegate<std::int64_t, std::int64_t, int>();   // S30
  m.RegisterFunctionDelegate<std::string, std::string, int>();     // S31
  m.RegisterMethodDelegate<engine::Transform, int, std::string>(); // S32
  m.RegisterFunctionDelegate<std::string, ui::Container>();        // S33

  // Converters C1 to C24. Left out in their place, for host types not built yet: the tween
  // package's colour and 64-bit setters and getters (C1, C2, C7, C8), the UI tween, timer and
  // transition callbacks (C4, C11, C17), the video player (C10) and the tree view (C21).
  registerConverter<ComponentUrlCreator, LuaRef(std::string)>(m);                           // C3
  registerConverter<Comparison<MessageAdaptor*>, int(MessageAdaptor*, MessageAdaptor*)>(m);  // C5
  registerConverter<Comparison<std::string>, int(std::string, std::string)>(m);             // C6
  registerConverter<TweenFloatSetter, void(float)>(m);                                      // C9
  registerConverter<Comparison<LuaRef>, int(LuaRef, LuaRef)>(m);                            // C12
  registerConverter<ListItemRenderer, void(int, ui::Element*)>(m);                          // C13
  registerConverter<Comparison<int>, int(int, int)>(m);                                     // C14
  registerConverter<Comparison<std::int64_t>, int(std::int64_t, std::int64_t)>(m);          // C15
  registerConverter<ListItemProvider, std::string(int)>(m);                                 // C16
  registerConverter<TweenCallback, void()>(m);                                              // C18
  registerConverter<TweenFloatGetter, float()>(m);                                          // C19
  registerConverter<EventCallback1, void(const ui::Event&)>(m);                             // C20
  registerConverter<ComponentCreator, LuaRef()>(m);                                         // C22
  registerConverter<EventCallback0, void()>(m);                                             // C23
  registerConverter<LoaderCreator, LuaRef()>(m);                                            // C24

  // S34 (the store's purchase item), C25, S35 to S38 and C26 to C38 (the publisher SDK's result
  // types and delegate proxies) follow, registered by the SDK (ILScriptBinder::SetLaterDelegates).
}

}  // namespace harbor::scripthost
