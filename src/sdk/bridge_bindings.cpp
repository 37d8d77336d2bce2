/*
 * Publishes the purchase, store, support and web-view classes to a script domain, and registers
 * the delegate shape of a purchase result. Each bindClass chain ties a script-visible name to a
 * C++ member, with parameter names where there are parameters. The strings are what scripts look
 * up, so their spelling has to stay even where it looks odd.
 */
#include "sdk/bridge_bindings.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/core_bindings.h"
#include "platform/engine/component.h"
#include "platform/engine/json_tree.h"
#include "platform/script/binding.h"
#include "platform/script/delegate.h"
#include "sdk/in_app_web_view.h"
#include "sdk/store_bridges.h"

namespace harbor::sdk {

void bindBridges(script::Domain& domain) {
  using script::bindClass;
  // The property hands out the address of a C++ singleton, so a script reading it never gets null
  // here.
  bindClass<InAppPurchase>(domain, "InAppPurchase")
      .staticProperty("Singleton", [] { return &InAppPurchase::Singleton(); })
      .method("SetBuyResultListenter", &InAppPurchase::SetBuyResultListenter, {"listener"})
      .method("Restore", &InAppPurchase::Restore)
      .method("Init", &InAppPurchase::Init, {"list"})
      .method("Buy", &InAppPurchase::Buy, {"productId"});
  // Two fields need conversion and so go through accessor pairs. extraData is wrapped in AnyValue
  // on reading and its inner value is moved out on writing; store crosses as a 32-bit integer and
  // is cast to and from PurchaseStoreType.
  bindClass<PurchaseItem>(domain, "host.InAppPurchase.PurchaseItem")
      .constructor()
      .field("productType", &PurchaseItem::productType)
      .field("coin", &PurchaseItem::coin)
      .field("id", &PurchaseItem::id)
      .property("extraData", [](const PurchaseItem& item) { return AnyValue{item.extraData}; },
                [](PurchaseItem& item, AnyValue value) { item.extraData = std::move(value.value); })
      .property("store", [](const PurchaseItem& item) { return static_cast<std::int32_t>(item.store); },
                [](PurchaseItem& item, std::int32_t store) { item.store = static_cast<PurchaseStoreType>(store); });
  // Ties the record to InAppPurchase under its short name, after both classes have been bound
  // above.
  script::nestClass<InAppPurchase, PurchaseItem>(domain, "PurchaseItem");
  bindClass<AppleStore>(domain, "AppleStore").staticMethod("IsProductAvailable", &AppleStore::IsProductAvailable);
  bindClass<HelpShiftBridge>(domain, "HelpShiftBridge")
      .staticProperty("Singleton", [] { return &HelpShiftBridge::Singleton(); })
      .method("GetUnreadMsgCount", &HelpShiftBridge::GetUnreadMsgCount)
      .method("UpdateUseInfo", &HelpShiftBridge::UpdateUseInfo, {"info"})
      .method("ShowConversation", &HelpShiftBridge::ShowConversation)
      .method("ShowFAQs", &HelpShiftBridge::ShowFAQs)
      .method("ShowFQASection", &HelpShiftBridge::ShowFQASection, {"id"})
      .method("ShowSingleFAQ", &HelpShiftBridge::ShowSingleFAQ, {"id"});
  using W = InAppWebView;
  // Ins is evaluated at each read, so a script sees a new view after DisposeIns, and null when
  // there is no current world. OnJsCall is not among the bound methods.
  bindClass<W, engine::Component>(domain, "InAppWebView")
      .staticProperty("Ins", [] { return W::Ins(); })
      .staticMethod("DisposeIns", &W::DisposeIns)
      .method("Show", &W::Show, {"top", "bottom", "left", "right"})
      .method("LoadUrl", &W::LoadUrl, {"url"})
      .method("LoadLocal", &W::LoadLocal, {"filePath"})
      .method("Close", &W::Close)
      .method("CallJS", &W::CallJS, {"funName", "msg"})
      .method("RegistJsInterfaceAction", &W::RegistJsInterfaceAction, {"name", "callback"})
      .method("UnregistJsInterfaceAction", &W::UnregistJsInterfaceAction, {"name", "callback"});
}

void registerPurchaseResultSignature(script::DelegateManager& manager) {
  // Type order is the listener's argument order: the success flag, then the item by value.
  manager.RegisterMethodDelegate<bool, PurchaseItem>();  // S34
}

}  // namespace harbor::sdk
