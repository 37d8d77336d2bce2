#pragma once
// Script bindings of the fixed-point family: LNumber, XNumber and XVector2 as immutable value
// types under host.LNumber, host.XNumber and host.XVector2. Main thread only (the domain's).

namespace harbor::script {
class Domain;
}

namespace harbor {

void registerFixedPointBindings(script::Domain& domain);

}  // namespace harbor
