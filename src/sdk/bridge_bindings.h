#pragma once
// The store, purchase, support and web-view bridges as the scripts see them: InAppPurchase's
// Singleton, SetBuyResultListenter, Restore, Init and Buy with the PurchaseItem record's fields;
// AppleStore's IsProductAvailable; HelpShiftBridge's Singleton, GetUnreadMsgCount,
// UpdateUseInfo, ShowConversation, ShowFAQs, ShowFQASection and ShowSingleFAQ; InAppWebView's
// Ins, DisposeIns, Show, LoadUrl, LoadLocal, Close, CallJS, RegistJsInterfaceAction and
// UnregistJsInterfaceAction. A purchase listener or page callback is a script function.
// Main thread only.
//
// The script host registers registerPurchaseResultSignature in its fixed order of delegates,
// right after its own converters and before the publisher SDK's protocol-agreement converter.

#include "platform/script/delegate_manager.h"
#include "platform/script/domain.h"

namespace harbor::sdk {

void bindBridges(script::Domain& domain);
// The method signature (bool success, PurchaseItem) of a purchase result listener.
void registerPurchaseResultSignature(script::DelegateManager& manager);

}  // namespace harbor::sdk
