#include "core/fixed_point_bindings.h"

#include <cstdint>
#include <string>
#include <string_view>

#include "core/lnumber.h"
#include "core/xnumber.h"
#include "core/xvector2.h"
#include "platform/script/binding.h"

namespace harbor {
namespace {

// The scripts' integers join LNumber arithmetic as whole numbers, as the type's implicit
// conversion from long makes them; floats are refused, so no float reaches the deterministic
// maths by accident.
LNumber whole(int64_t v) { return LNumber::FromLong(v); }

void bindLNumber(script::Domain& domain) {
  using L = LNumber;
  script::bindValue<L>(domain, "LNumber")
      .staticMethod("Create", [](int64_t i, int64_t f) { return L::Create(i, f); }, {"i", "f"})
      .staticMethod("Create_Row", [](int64_t i) { return L::Create_Row(i); }, {"i"})
      .readonlyField("raw", &L::raw)
      .method("Floor", [](const L& n) { return n.Floor(); })
      .method("Ceiling", [](const L& n) { return n.Ceiling(); })
      .method("CompareTo", [](const L& n, const L& other) { return n.CompareTo(other); }, {"other"})
      .method("CompareTo", [](const L& n, int64_t other) { return n.CompareTo(other); }, {"other"})
      .method("ToString", [](const L& n) { return n.ToString(); })
      .method("ToString", [](const L& n, std::string_view format) { return n.ToString(format); }, {"format"})
      .metamethod("__add", [](const L& a, const L& b) { return a + b; })
      .metamethod("__add", [](const L& a, int64_t b) { return a + whole(b); })
      .metamethod("__add", [](int64_t a, const L& b) { return whole(a) + b; })
      .metamethod("__sub", [](const L& a, const L& b) { return a - b; })
      .metamethod("__sub", [](const L& a, int64_t b) { return a - whole(b); })
      .metamethod("__sub", [](int64_t a, const L& b) { return whole(a) - b; })
      .metamethod("__mul", [](const L& a, const L& b) { return a * b; })
      .metamethod("__mul", [](const L& a, int64_t b) { return a * whole(b); })
      .metamethod("__mul", [](int64_t a, const L& b) { return whole(a) * b; })
      .metamethod("__div", [](const L& a, const L& b) { return a / b; })
      .metamethod("__div", [](const L& a, int64_t b) { return a / whole(b); })
      .metamethod("__div", [](int64_t a, const L& b) { return whole(a) / b; })
      .metamethod("__mod", [](const L& a, const L& b) { return a % b; })
      .metamethod("__mod", [](const L& a, int64_t b) { return a % whole(b); })
      .metamethod("__mod", [](int64_t a, const L& b) { return whole(a) % b; })
      // Lua hands a unary operand twice.
      .metamethod("__unm", [](const L& a, const L&) { return -a; })
      .metamethod("__eq", [](const L& a, const L& b) { return a == b; })
      .metamethod("__lt", [](const L& a, const L& b) { return a < b; })
      .metamethod("__lt", [](const L& a, int64_t b) { return a < whole(b); })
      .metamethod("__lt", [](int64_t a, const L& b) { return whole(a) < b; })
      .metamethod("__le", [](const L& a, const L& b) { return a <= b; })
      .metamethod("__le", [](const L& a, int64_t b) { return a <= whole(b); })
      .metamethod("__le", [](int64_t a, const L& b) { return whole(a) <= b; })
      .metamethod("__tostring", [](const L& a) { return a.ToString(); });
}

void bindXNumber(script::Domain& domain) {
  script::bindValue<XNumber>(domain, "XNumber")
      .staticMethod("create", [](int32_t i, int32_t f) { return XNumber::create(i, f); }, {"i", "f"})
      .staticMethod("create_row", [](int32_t i) { return XNumber::create_row(i); }, {"i"})
      .readonlyField("raw", &XNumber::raw)
      .metamethod("__eq", [](const XNumber& a, const XNumber& b) { return a == b; })
      .metamethod("__lt", [](const XNumber& a, const XNumber& b) { return a < b; })
      .metamethod("__le", [](const XNumber& a, const XNumber& b) { return a <= b; })
      .metamethod("__tostring", [](const XNumber& a) { return a.ToString(); });
}

void bindXVector2(script::Domain& domain) {
  script::bindValue<XVector2>(domain, "XVector2")
      .staticMethod("new", [](const XNumber& x, const XNumber& y) { return XVector2(x, y); }, {"x", "y"})
      .readonlyField("x", &XVector2::x)
      .readonlyField("y", &XVector2::y)
      .metamethod("__eq", [](const XVector2& a, const XVector2& b) { return a == b; })
      .metamethod("__tostring", [](const XVector2& a) { return a.ToString(); });
}

}  // namespace

void registerFixedPointBindings(script::Domain& domain) {
  bindLNumber(domain);
  bindXNumber(domain);
  bindXVector2(domain);
}

}  // namespace harbor
