#pragma once
// The publisher SDK plug-in as the scripts see it: the facade's Instance and AndroidExtra, the
// Android back end's channel queries, the user record's userName, sdkUserId, accessToken and plat,
// and the converters that let script functions serve as the plug-in's handlers. Result codes
// reach the scripts as integers; a missing text as nil. Main thread only.
//
// The script host registers, in its fixed order of delegates: the protocol-agreement converter
// after the store's purchase-item signature, then registerOrvexDelegates (the four result
// signatures and the other thirteen converters).
//
// A handler made from a script function holds that function: the host calls ReleaseHandlerSlots
// (orvex_types.h) before it closes the interpreter.

#include "platform/script/delegate_manager.h"
#include "platform/script/domain.h"
#include "sdk/orvex_types.h"

namespace harbor::script {

template <class Tag, class... Args>
struct Stack<sdk::Handler<Tag, Args...>> : ConvertedCallback<sdk::Handler<Tag, Args...>> {};

}  // namespace harbor::script

namespace harbor::sdk {

void bindOrvexSDK(script::Domain& domain);
// The converter of OrvexInitDelegateProxy's ProtocolAgree.
void registerOrvexProtocolAgreeConverter(script::DelegateManager& manager);
// Signatures (LoginInvalid result, text), (result, text), (result, user, text), (result, order,
// text), then the converters of the other thirteen handler types.
void registerOrvexDelegates(script::DelegateManager& manager);

}  // namespace harbor::sdk
