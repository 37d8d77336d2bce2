#pragma once
// The binding templates: expose C++ classes, their static and instance methods, properties and
// fields to scripts, under `host.<Name>` (or `engine.<Name>`). Arguments are checked against the
// C++ parameter types; a mismatch raises a Lua error naming the parameter. A C++ exception thrown
// by bound code becomes a Lua error. Binding the same name twice makes an overload set, tried in
// binding order; redirect() puts a raw handler in place of a method. Main thread only.
//
// Arguments that are exactly what a signature takes (bound objects of the very parameter type,
// known by their metatable) are read without the general checks, so value-type operators cost
// about what a hand-written C function does; anything else takes the general checks, with the
// same errors. Value types whose copies need no destructor are left to the collector without a
// finalizer.
//
//   script::bindClass<XBuffer>(domain, "XBuffer")
//       .staticMethod("ReadInt", &XBuffer::ReadInt, {"bytes", "offset"});
//   script::bindValue<LNumber>(domain, "LNumber")
//       .constructor<int>({"value"})
//       .metamethod("__add", [](const LNumber& a, const LNumber& b) { return a + b; });

#include <cstddef>
#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

#include <lua.hpp>

#include "platform/engine/scene_object.h"
#include "platform/script/domain.h"
#include "platform/script/stack.h"

namespace harbor::script {

// The remaining arguments of a call, as a last parameter: Debuger.Log(...).
struct Rest {
  lua_State* L;
  int first;
  int count;
};

template <>
struct Param<Rest> {
  using Held = Rest;
  static const char* expected() { return "values"; }
  static bool is(lua_State*, int) { return true; }
  static Rest get(Held& held) { return held; }
};

namespace binding_detail {

// The call signature of a callable, with the object first for member functions.
template <class F>
struct Signature : Signature<decltype(&F::operator())> {};
template <class R, class... A>
struct Signature<R (*)(A...)> {
  using Type = R(A...);
};
template <class R, class... A>
struct Signature<R (*)(A...) noexcept> {
  using Type = R(A...);
};
template <class R, class C, class... A>
struct Signature<R (C::*)(A...)> {
  using Type = R(C&, A...);
};
template <class R, class C, class... A>
struct Signature<R (C::*)(A...) const> {
  using Type = R(const C&, A...);
};
template <class R, class C, class... A>
struct Signature<R (C::*)(A...) noexcept> {
  using Type = R(C&, A...);
};
template <class R, class C, class... A>
struct Signature<R (C::*)(A...) const noexcept> {
  using Type = R(const C&, A...);
};
// Lambdas and functors: their call operator without the closure object.
template <class F>
struct LambdaSignature;
template <class R, class C, class... A>
struct LambdaSignature<R (C::*)(A...) const> {
  using Type = R(A...);
};
template <class R, class C, class... A>
struct LambdaSignature<R (C::*)(A...)> {
  using Type = R(A...);
};
template <class R, class C, class... A>
struct LambdaSignature<R (C::*)(A...) const noexcept> {
  using Type = R(A...);
};

template <class D, class = void>
struct SignatureOfDecayed {
  using Type = typename LambdaSignature<decltype(&D::operator())>::Type;
};
template <class D>
struct SignatureOfDecayed<D, std::enable_if_t<std::is_pointer_v<D> || std::is_member_function_pointer_v<D>>> {
  using Type = typename Signature<D>::Type;
};
template <class F>
struct SignatureOf {
  using Type = typename SignatureOfDecayed<std::decay_t<F>>::Type;
};

struct FunctionRecord : Domain::Record {
  std::string name;  // "XBuffer.ReadInt"
  std::vector<std::string> params;
  FunctionRecord* next = nullptr;  // the next overload
  int (*call)(lua_State*, FunctionRecord&) = nullptr;
  bool (*matches)(lua_State*, FunctionRecord&) = nullptr;
  // The call when the arguments are exactly the signature: as many as its parameters and each
  // bound object exactly of its parameter's type (by its metatable); unless the record is
  // `alone` (no overloads), each other value must pass its check as well. Objects are then read
  // from their boxes without a second look, other values through their usual checks. Gives
  // kNotExact otherwise, having changed nothing. Exact implies `matches`, so the overload it
  // picks is the one the general resolution would pick, and a lone signature's other values
  // fail with the same errors. Null for signatures without bound objects (nothing to gain).
  int (*callExact)(lua_State*, FunctionRecord&, bool alone) = nullptr;
  static constexpr int kNotExact = -1;
};

// Raised (as a C++ exception) by argument checks with the full message.
class ArgError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

std::string argumentMessage(const FunctionRecord& record, int index, const char* what);
int trampoline(lua_State* L);
// Pushes a trampoline closure for `record`, or adds it as an overload of the trampoline already
// stored at `key` of the table at `tableIndex`; then stores it there.
void setFunction(lua_State* L, int tableIndex, const char* key, FunctionRecord* record);

template <class P>
typename Param<P>::Held checkArg(lua_State* L, int index, const FunctionRecord& record) {
  try {
    return Param<P>::check(L, index);
  } catch (const TypeMismatch& e) {
    throw ArgError(argumentMessage(record, index, e.what()));
  }
}

template <class P>
constexpr bool isRest = std::is_same_v<std::remove_cvref_t<P>, Rest>;

// A parameter read straight from the box of an object of exactly its type.
template <class P>
constexpr bool isBoxed() {
  if constexpr (requires { Param<P>::kBoxed; }) return Param<P>::kBoxed;
  else return false;
}

template <class T>
struct IsTuple : std::false_type {};
template <class... T>
struct IsTuple<std::tuple<T...>> : std::true_type {};

// A tuple result gives several Lua results (a value and the position after it, for example).
template <class R>
int pushResults(lua_State* L, R&& result) {
  if constexpr (IsTuple<std::remove_cvref_t<R>>::value) {
    std::apply([L](auto&&... item) { (push(L, std::forward<decltype(item)>(item)), ...); }, std::forward<R>(result));
    return static_cast<int>(std::tuple_size_v<std::remove_cvref_t<R>>);
  } else {
    push(L, std::forward<R>(result));
    return 1;
  }
}

template <class F, class R, class... A>
struct Callable final : FunctionRecord {
  F fn;
  static constexpr int kArity = static_cast<int>(sizeof...(A));
  static constexpr bool kHasRest = (isRest<A> || ... || false);
  static constexpr bool kHasBoxed = (isBoxed<A>() || ... || false);
  using HeldTuple = std::tuple<typename Param<A>::Held...>;

  // The metatable of each boxed parameter's type, looked up on first use (a record belongs to
  // one domain, so the addresses stay valid as long as the record).
  const void* metatables[sizeof...(A) + 1] = {};

  explicit Callable(F f) : fn(std::move(f)) {
    call = &Callable::invoke;
    matches = &Callable::match;
    if constexpr (!kHasRest && kHasBoxed) callExact = &Callable::invokeExact;
  }

  template <size_t... I>
  static int run([[maybe_unused]] lua_State* L, Callable& self, std::index_sequence<I...> order) {
    // Braced initialisation checks the arguments left to right.
    HeldTuple held{argument<A>(L, static_cast<int>(I) + 1, self)...};
    return finish(L, self, held, order);
  }

  template <size_t... I>
  static int finish([[maybe_unused]] lua_State* L, Callable& self, [[maybe_unused]] HeldTuple& held,
                    std::index_sequence<I...>) {
    if constexpr (std::is_void_v<R>) {
      std::invoke(self.fn, Param<A>::get(std::get<I>(held))...);
      return 0;
    } else if constexpr (std::is_lvalue_reference_v<R>) {
      R result = std::invoke(self.fn, Param<A>::get(std::get<I>(held))...);
      pushReference(L, result);
      return 1;
    } else {
      R result = std::invoke(self.fn, Param<A>::get(std::get<I>(held))...);
      return pushResults(L, std::move(result));
    }
  }

  template <class P>
  static typename Param<P>::Held argument(lua_State* L, int index, const FunctionRecord& record) {
    if constexpr (isRest<P>) return Rest{L, index, std::max(0, lua_gettop(L) - index + 1)};
    else return checkArg<P>(L, index, record);
  }

  static int invoke(lua_State* L, FunctionRecord& record) {
    return run(L, static_cast<Callable&>(record), std::index_sequence_for<A...>{});
  }

  // Exact path: one identity check per boxed argument, whose object is then used as found.
  template <class P>
  static bool exactArgument(lua_State* L, int index, bool alone, const void*& metatable, void*& object) {
    if constexpr (isBoxed<P>()) {
      object = stack_detail::exactObject(L, index, &typeOf<typename Param<P>::Base>(), metatable);
      return object != nullptr;
    } else {
      return alone || Param<P>::is(L, index);
    }
  }
  template <class P>
  static typename Param<P>::Held exactHeld(lua_State* L, int index, void* object, const FunctionRecord& record) {
    if constexpr (isBoxed<P>()) return static_cast<typename Param<P>::Base*>(object);
    else return checkArg<P>(L, index, record);
  }
  template <size_t... I>
  static int runExact([[maybe_unused]] lua_State* L, Callable& self, [[maybe_unused]] bool alone,
                      std::index_sequence<I...> order) {
    [[maybe_unused]] void* objects[sizeof...(A) + 1] = {};
    if (!(exactArgument<A>(L, static_cast<int>(I) + 1, alone, self.metatables[I], objects[I]) && ...))
      return kNotExact;
    HeldTuple held{exactHeld<A>(L, static_cast<int>(I) + 1, objects[I], self)...};
    return finish(L, self, held, order);
  }
  static int invokeExact(lua_State* L, FunctionRecord& record, bool alone) {
    if (lua_gettop(L) != kArity) return kNotExact;
    return runExact(L, static_cast<Callable&>(record), alone, std::index_sequence_for<A...>{});
  }

  template <size_t... I>
  static bool matchAll([[maybe_unused]] lua_State* L, std::index_sequence<I...>) {
    return ((isRest<A> || Param<A>::is(L, static_cast<int>(I) + 1)) && ...);
  }
  static bool match(lua_State* L, FunctionRecord&) {
    if (!kHasRest && lua_gettop(L) > kArity) return false;
    return matchAll(L, std::index_sequence_for<A...>{});
  }
};

template <class F, class Sig>
struct MakeCallable;
template <class F, class R, class... A>
struct MakeCallable<F, R(A...)> {
  using Type = Callable<F, R, A...>;
};

template <class F>
std::unique_ptr<FunctionRecord> makeRecord(F fn, std::string name, std::initializer_list<const char*> params) {
  using Sig = typename SignatureOf<F>::Type;
  auto record = std::make_unique<typename MakeCallable<std::decay_t<F>, Sig>::Type>(std::move(fn));
  record->name = std::move(name);
  for (const char* p : params) record->params.emplace_back(p);
  return record;
}

// The tables of one bound type. Its metatable (in the registry under the TypeInfo's address) holds
// the others under integer keys, which scripts cannot reach behind the metatable's protection:
//
//   metatable[1] methods        metatable[4] static getters     metatable[7] the class table
//   metatable[2] getters        metatable[5] static setters
//   metatable[3] setters
//
// Class names the class table for pushTypeTable (it is kept at ClassInMetatable), Metatable the
// metatable itself (it has no key).
enum class TypeSlot : int {
  Class = 0,
  Methods = 1,
  Getters = 2,
  Setters = 3,
  StaticGetters = 4,
  StaticSetters = 5,
  Metatable = 6,
  ClassInMetatable = 7,
};
// The integer key of `slot` in the metatable.
constexpr int metatableKey(TypeSlot slot) {
  return static_cast<int>(slot == TypeSlot::Class ? TypeSlot::ClassInMetatable : slot);
}

// "root.name" -> {root, name}; a path without a dot is {"host", path}.
struct ScriptPath {
  std::string root;
  std::string name;
};
ScriptPath splitPath(std::string_view path);

// Lua-side tables of one bound type; created on first use.
void ensureType(lua_State* L, TypeInfo& info, const TypeInfo* base, std::string_view path);
// Pushes the table of `slot`, or the metatable itself for TypeSlot::Metatable.
void pushTypeTable(lua_State* L, const TypeInfo& info, TypeSlot slot);
// Makes the metatable at `metatable` look properties up as well as methods. Bind a base type's
// properties before its derived types.
void useIndexFunction(lua_State* L, int metatable);
// The host type of a class table at `index`, or null.
const TypeInfo* hostTypeOf(lua_State* L, int index);

// Fills the component operations of a bound scene-component type T.
template <class T>
void componentOperations(TypeInfo& info) {
  info.pushComponentOf = [](lua_State* L, engine::SceneObject& object) {
    Stack<T>::pushPointer(L, object.getComponent<T>());
  };
  if constexpr (std::is_default_constructible_v<T> && !std::is_abstract_v<T> &&
                !std::is_same_v<T, engine::Transform> && !std::is_same_v<T, engine::Component> &&
                !std::is_base_of_v<ScriptInstance, T>) {
    info.addComponentTo = [](lua_State* L, engine::SceneObject& object) {
      Stack<T>::pushPointer(L, &object.addComponent<T>());
    };
  }
}

}  // namespace binding_detail

template <class T>
class ClassBinder {
  using TypeSlot = binding_detail::TypeSlot;

 public:
  ClassBinder(Domain& domain, TypeInfo& info) : m_domain(domain), m_info(info) {}

  // Class.new(args...): a new object shared between Lua and the host (a copy for value types).
  template <class... A>
  ClassBinder& constructor(std::initializer_list<const char*> params = {}) {
    if constexpr (std::is_constructible_v<T, A...>) {
      if (m_info.isValue) {
        return staticMethod("new", [](A... a) { return T(std::forward<A>(a)...); }, params);
      }
      return staticMethod("new", [](A... a) { return std::make_shared<T>(std::forward<A>(a)...); }, params);
    } else {
      static_assert(std::is_constructible_v<T, A...>, "no such constructor");
      return *this;
    }
  }

  template <class F>
  ClassBinder& staticMethod(std::string_view name, F fn, std::initializer_list<const char*> params = {}) {
    return add(TypeSlot::Class, name, std::move(fn), params);
  }

  // A member function pointer, or a callable whose first parameter is the object.
  template <class F>
  ClassBinder& method(std::string_view name, F fn, std::initializer_list<const char*> params = {}) {
    return add(TypeSlot::Methods, name, wrap(std::move(fn)), params, true);
  }

  template <class G>
  ClassBinder& property(std::string_view name, G getter) {
    return add(TypeSlot::Getters, name, wrap(std::move(getter)), {}, true);
  }
  template <class G, class S>
  ClassBinder& property(std::string_view name, G getter, S setter) {
    add(TypeSlot::Getters, name, wrap(std::move(getter)), {}, true);
    return add(TypeSlot::Setters, name, wrap(std::move(setter)), {"value"}, true);
  }

  template <class M>
  ClassBinder& field(std::string_view name, M T::*member) {
    // Fields are read as copies: a script never keeps a pointer into a host object.
    add(TypeSlot::Getters, name, [member](const T& self) -> M { return self.*member; }, {}, true);
    if constexpr (!std::is_const_v<M>) {
      if (!m_info.isValue)
        add(TypeSlot::Setters, name, [member](T& self, M value) { self.*member = std::move(value); }, {"value"}, true);
    }
    return *this;
  }
  template <class M>
  ClassBinder& readonlyField(std::string_view name, M T::*member) {
    return add(TypeSlot::Getters, name, [member](const T& self) -> M { return self.*member; }, {}, true);
  }

  // Static properties: getter R(), setter void(V).
  template <class G>
  ClassBinder& staticProperty(std::string_view name, G getter) {
    return add(TypeSlot::StaticGetters, name, std::move(getter), {});
  }
  template <class G, class S>
  ClassBinder& staticProperty(std::string_view name, G getter, S setter) {
    add(TypeSlot::StaticGetters, name, std::move(getter), {});
    return add(TypeSlot::StaticSetters, name, std::move(setter), {"value"});
  }

  // A method redirection: a script's call of the method `name` (on an object of T or of a type
  // derived from it) reaches `handler` in place of any binding of that name. The handler gets
  // the call's arguments as they stand, the receiver first, and gives how many results it pushed.
  ClassBinder& redirect(std::string_view name, lua_CFunction handler) {
    lua_State* L = m_domain.state();
    binding_detail::pushTypeTable(L, m_info, TypeSlot::Methods);
    lua_pushlstring(L, name.data(), name.size());
    lua_pushcfunction(L, handler);
    lua_rawset(L, -3);
    // stack: methods (top)
    lua_pop(L, 1);
    return *this;
  }

  // "__add", "__eq", "__lt", "__le", "__tostring", "__unm", ...: operands in Lua's order.
  template <class F>
  ClassBinder& metamethod(std::string_view name, F fn, std::initializer_list<const char*> params = {}) {
    return add(TypeSlot::Metatable, name, std::move(fn), params);
  }

 private:
  template <class F>
  static auto wrap(F fn) {
    if constexpr (std::is_member_function_pointer_v<F>) {
      using Sig = typename binding_detail::Signature<F>::Type;
      return wrapMember<F>(fn, static_cast<Sig*>(nullptr));
    } else {
      return fn;
    }
  }
  template <class F, class R, class C, class... A>
  static auto wrapMember(F fn, R (*)(C&, A...)) {
    return [fn](C& self, A... a) -> R { return (self.*fn)(std::forward<A>(a)...); };
  }

  template <class F>
  ClassBinder& add(TypeSlot slot, std::string_view name, F fn, std::initializer_list<const char*> params,
                   bool member = false) {
    std::string qualified = m_info.name + (member ? ":" : ".") + std::string(name);
    auto* record = m_domain.keep(binding_detail::makeRecord(std::move(fn), std::move(qualified), params));
    if (member) record->params.insert(record->params.begin(), "self");
    lua_State* L = m_domain.state();
    std::string key(name);
    binding_detail::pushTypeTable(L, m_info, slot);
    binding_detail::setFunction(L, -1, key.c_str(), record);
    // stack: slot_table (top)
    lua_pop(L, 1);
    if (slot == TypeSlot::Getters) {
      binding_detail::pushTypeTable(L, m_info, TypeSlot::Metatable);
      binding_detail::useIndexFunction(L, -1);
      // stack: metatable (top)
      lua_pop(L, 1);
    }
    return *this;
  }

  Domain& m_domain;
  TypeInfo& m_info;
};

// Binds T as a host reference type at `path` ("XBuffer" -> host.XBuffer, "engine.World").
template <class T, class Base = void>
ClassBinder<T> bindClass(Domain& domain, std::string_view path) {
  TypeInfo& info = typeOf<T>();
  const TypeInfo* base = nullptr;
  if constexpr (!std::is_void_v<Base>) {
    static_assert(std::is_base_of_v<Base, T>, "Base must be a base of T");
    base = &typeOf<Base>();
    info.toBase = [](void* p) -> void* { return static_cast<Base*>(static_cast<T*>(p)); };
  }
  binding_detail::ensureType(domain.state(), info, base, path);
  if constexpr (std::is_base_of_v<engine::Component, T>) binding_detail::componentOperations<T>(info);
  if constexpr (std::is_base_of_v<engine::RoutineBody, T>) {
    info.routineOf = [](lua_State* L, int index) -> std::shared_ptr<engine::RoutineBody> {
      return Stack<std::shared_ptr<T>>::check(L, index);
    };
  }
  return ClassBinder<T>(domain, info);
}

// Makes the class table of the bound Child reachable as Parent.<name> (a nested record type);
// both must be bound already.
template <class Parent, class Child>
void nestClass(Domain& domain, const char* name) {
  using binding_detail::TypeSlot;
  lua_State* L = domain.state();
  binding_detail::pushTypeTable(L, typeOf<Parent>(), TypeSlot::Class);
  lua_pushstring(L, name);
  binding_detail::pushTypeTable(L, typeOf<Child>(), TypeSlot::Class);
  lua_rawset(L, -3);
  // stack: parent class table (top)
  lua_pop(L, 1);
}

// Binds T as an immutable value type: scripts hold copies, fields read-only.
template <class T>
ClassBinder<T> bindValue(Domain& domain, std::string_view path) {
  static_assert(std::is_copy_constructible_v<T>, "value types are copied");
  TypeInfo& info = typeOf<T>();
  info.isValue = true;
  info.trivialValue = std::is_trivially_destructible_v<T>;
  binding_detail::ensureType(domain.state(), info, nullptr, path);
  return ClassBinder<T>(domain, info);
}

// A free function at `path` ("IsNull" -> host.IsNull, "engine.Quit").
template <class F>
void bindFunction(Domain& domain, std::string_view path, F fn, std::initializer_list<const char*> params = {}) {
  auto [root, name] = binding_detail::splitPath(path);
  auto* record = domain.keep(binding_detail::makeRecord(std::move(fn), name, params));
  domain.pushNamespace(root);
  binding_detail::setFunction(domain.state(), -1, name.c_str(), record);
  // stack: namespace (top)
  lua_pop(domain.state(), 1);
}

}  // namespace harbor::script
