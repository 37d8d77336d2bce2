#pragma once
// The delegate signatures and converters Bind registers with a domain's delegate manager, in
// their fixed order. Only signatures whose types and converters whose host callback types exist
// in this host are registered; each keeps its place in the order.

#include "platform/script/domain.h"

namespace harbor::scripthost {

void registerDelegates(script::Domain& domain);

}  // namespace harbor::scripthost
