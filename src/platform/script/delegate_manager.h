#pragma once
// A domain's delegate manager: the delegate signatures registered for the script assembly and,
// per host callback type, the converter that makes that callback from a script function.
// A std::function parameter converts a script function without any registration (delegate.h);
// a host callback type of its own (a list's item renderer, an SDK's result delegate) is made by
// its registered converter, through ConvertedCallback. Main thread only.
//
//   manager.RegisterFunctionDelegate<int, std::string>();   // function (int) -> text
//   manager.RegisterDelegateConvertor<ItemProvider, std::string(int)>(
//       [](std::function<std::string(int)> f) { return ItemProvider{std::move(f)}; });
//   template <> struct Stack<ItemProvider> : ConvertedCallback<ItemProvider> {};

#include <any>
#include <cstddef>
#include <functional>
#include <optional>
#include <typeindex>
#include <typeinfo>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/script/delegate.h"
#include "platform/script/domain.h"
#include "platform/script/stack.h"

namespace harbor::script {

class DelegateManager {
 public:
  enum class Kind { Method, Function };
  // A method signature has no result; a function signature's last type is its result.
  struct Signature {
    Kind kind;
    std::vector<std::type_index> types;
  };

  template <class... A>
  void RegisterMethodDelegate() {
    m_signatures.push_back({Kind::Method, {std::type_index(typeid(A))...}});
  }
  template <class... A>
  void RegisterFunctionDelegate() {
    static_assert(sizeof...(A) >= 1, "a function signature ends with its result");
    m_signatures.push_back({Kind::Function, {std::type_index(typeid(A))...}});
  }

  // convert makes the host callback from the script function, handed over as a std::function
  // of the wrapped signature. A later registration for the same callback type replaces it.
  template <class Callback, class Sig>
  void RegisterDelegateConvertor(std::function<Callback(std::function<Sig>)> convert) {
    m_converters[std::type_index(typeid(Callback))] = [convert = std::move(convert)](lua_State* L, int index) {
      return std::any(convert(toCallback<Sig>(L, index)));
    };
    ++m_converterRegistrations;
  }

  // The callback made from the script function at `index` of L; nullopt without a converter.
  template <class Callback>
  std::optional<Callback> convert(lua_State* L, int index) const {
    auto it = m_converters.find(std::type_index(typeid(Callback)));
    if (it == m_converters.end()) return std::nullopt;
    return std::any_cast<Callback>(it->second(L, index));
  }

  const std::vector<Signature>& signatures() const { return m_signatures; }
  // Every registration counts, also one that replaced an earlier converter.
  std::size_t converterRegistrations() const { return m_converterRegistrations; }
  template <class Callback>
  bool hasConverter() const {
    return m_converters.contains(std::type_index(typeid(Callback)));
  }

 private:
  std::vector<Signature> m_signatures;
  std::unordered_map<std::type_index, std::function<std::any(lua_State*, int)>> m_converters;
  std::size_t m_converterRegistrations = 0;
};

// Stack<Callback> for a host callback type made by its registered converter: a script function
// converts, nil gives Callback{}, and a type without a converter is refused.
template <class Callback>
struct ConvertedCallback {
  static constexpr bool kObject = false;
  static const char* expected() { return "function"; }
  static bool is(lua_State* L, int index) {
    int type = lua_type(L, index);
    return type == LUA_TFUNCTION || type == LUA_TNIL || type == LUA_TNONE;
  }
  static Callback check(lua_State* L, int index) {
    if (lua_isnoneornil(L, index)) return Callback{};
    if (lua_type(L, index) != LUA_TFUNCTION) stack_detail::mismatch(L, index, expected());
    std::optional<Callback> callback = Domain::from(L).delegateManager().convert<Callback>(L, index);
    if (!callback) throw TypeMismatch("no delegate converter is registered for this callback type");
    return std::move(*callback);
  }
};

}  // namespace harbor::script
