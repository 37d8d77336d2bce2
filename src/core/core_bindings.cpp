/*
 * Binds the scheduler, event, pool and tuple classes into a script domain, and converts boxed
 * values between host and script. bindCoreServices runs one bind function a group, then calls the
 * codec and logging groups defined in their own sources. The binders and pushAny meet in one
 * process-wide table of pushers: bindParam registers a tuple's pointer forms there, and pushAny
 * searches it once the built-in types have failed. A type found in neither place reaches the
 * script as nil. toAny does not use the table; it chooses the host type from the Lua type alone.
 */
#include "core/core_bindings.h"

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>

#include "core/base_event_id.h"
#include "core/coroutine_manager.h"
#include "core/game_event.h"
#include "core/game_event_dispatcher.h"
#include "core/i_class_cache.h"
#include "core/map.h"
#include "core/params.h"
#include "core/simple_interval.h"
#include "core/thread_handler.h"
#include "platform/script/binding.h"
#include "platform/script/script_routine.h"

namespace harbor {

// Both are defined in other sources and declared by hand here. The signatures must match those
// definitions exactly: a differing parameter would declare another overload and fail at link time.
void bindCoreCodecAndClock(script::Domain& domain);
void bindCoreLogging(script::Domain& domain);

namespace {

using script::LuaRef;

// A function-local static is built on first use, so a registration made during another source's
// static initialisation still finds a live table. All domains share it; the pushers keep no domain
// state and get the lua_State with each call. It has no lock, so registering and pushing must not
// overlap on different threads.
std::unordered_map<std::type_index, void (*)(lua_State*, const std::any&)>& anyPushers() {
  static std::unordered_map<std::type_index, void (*)(lua_State*, const std::any&)> pushers;
  return pushers;
}

// The coroutine (or function run as one, or script enumerator) a script hands to the scheduler.
std::shared_ptr<engine::RoutineBody> routineOf(const LuaRef& body) { return script::routineBodyOf(body); }

// Singleton is read inside the getter, not captured at bind time, because the constructor of each
// new CoroutineManager replaces it. The calls that start something return the task's id, or -1
// when the component is gone or its scene object is inactive.
void bindScheduler(script::Domain& domain) {
  script::bindClass<CoroutineManager>(domain, "CoroutineManager")
      .staticProperty("Singleton", [] { return CoroutineManager::Singleton.get(); })
      .method("startCoroutine",
              [](CoroutineManager& m, LuaRef body) {
                // CoroutineManager::startCoroutine would take a null body: it would hand out an id
                // for a task that its wrapper ends at the first step. Raising here shows the
                // script its missing argument instead.
                if (!body) throw std::invalid_argument("a coroutine, function or enumerator is needed");
                return m.startCoroutine(routineOf(body));
              },
              {"routine"})
      .method("stopCoroutine", &CoroutineManager::stopCoroutine, {"id"})
      .method("pauseCoroutine", &CoroutineManager::pauseCoroutine, {"id"})
      .method("resumeCoroutine", &CoroutineManager::resumeCoroutine, {"id"})
      .method("delayedCall",
              [](CoroutineManager& m, float delay, std::function<void()> callback) {
                return m.delayedCall(delay, std::move(callback));
              },
              {"delayedTime", "callback"})
      .method("delayedCall",
              [](CoroutineManager& m, float delay, std::function<void(LuaRef)> callback, LuaRef param) {
                // Wrapping an empty callback in the lambda below would give a non-empty function
                // that throws std::bad_function_call when the delay ends. Passing an empty
                // function on keeps the behaviour of the overload without param: the delay runs,
                // an id is returned and nothing is called.
                if (!callback) return m.delayedCall(delay, std::function<void()>());
                // Captured by value because the call comes after this function has returned. The
                // copies also hold on to param until the callback is released, after its one call
                // or when the task is dropped.
                return m.delayedCall(delay, [callback, param] { callback(param); });
              },
              {"delayedTime", "callback", "param"})
      .method("realTimeDelayCall",
              [](CoroutineManager& m, float delay, std::function<void()> callback) {
                return m.realTimeDelayCall(delay, std::move(callback));
              },
              {"delayedTime", "callback"})
      .method("realTimeDelayCall",
              [](CoroutineManager& m, float delay, std::function<void(LuaRef)> callback, LuaRef param) {
                // The same guard as in delayedCall, for a delay measured in real seconds.
                if (!callback) return m.realTimeDelayCall(delay, std::function<void()>());
                return m.realTimeDelayCall(delay, [callback, param] { callback(param); });
              },
              {"delayedTime", "callback", "param"});

  script::bindClass<SimpleInterval>(domain, "SimpleInterval")
      .staticMethod("new", [](std::optional<bool> unscaled) { return std::make_shared<SimpleInterval>(unscaled.value_or(false)); },
                    {"unscaled"})
      .method("DoAction", &SimpleInterval::DoAction, {"intervalTime", "runAction", "doImmediately"})
      .method("DoActionWithTimes", &SimpleInterval::DoActionWithTimes,
              {"intervalTime", "runAction", "doImmediately", "times"})
      .method("DoUpdate", &SimpleInterval::DoUpdate, {"runAction", "doImmediately"})
      .method("ChangeInterval", &SimpleInterval::ChangeInterval, {"intervalTime"})
      .method("Kill", &SimpleInterval::Kill)
      .property("IsRunning", &SimpleInterval::IsRunning);
}

// Event data crosses as AnyValue, so Stack<AnyValue> converts it through toAny on the way in and
// pushAny on the way out. A script that dispatches the integer 5 therefore stores a boxed int, and
// a script listener reading Data gets the integer 5 again.
void bindEvents(script::Domain& domain) {
  script::bindClass<GameEvent>(domain, "GameEvent")
      .property("EventId", [](const GameEvent& e) { return e.EventId; }, [](GameEvent& e, int id) { e.EventId = id; })
      .property("Data", [](const GameEvent& e) { return AnyValue{e.Data}; },
                [](GameEvent& e, AnyValue data) { e.Data = std::move(data.value); });
  // ObjectFactory of GameEvent, the one pool of the family that scripts reach. Only create:
  // dispatchEvent gives the record back, and a record given back twice would be lent out twice.
  script::bindClass<GameEventFactory>(domain, "ObjectFactory")
      .staticMethod("create", [] { return ObjectFactory<GameEvent>::create(); });

  script::bindClass<GameEventDispatcher>(domain, "GameEventDispatcher")
      .staticMethod("new", [] { return std::make_shared<GameEventDispatcher>(); })
      .method("addListener", &GameEventDispatcher::addListener, {"evtType", "handler"})
      .method("addListenerOnce", &GameEventDispatcher::addListenerOnce, {"evtType", "handler"})
      .method("removeListener", &GameEventDispatcher::removeListener, {"evtType", "handler"})
      .method("dispatchEvent",
              [](GameEventDispatcher& d, int evtType, AnyValue data) { d.dispatchEvent(evtType, std::move(data.value)); },
              {"evtType", "parameter"})
      .method("dispatchEvent", [](GameEventDispatcher& d, GameEvent& evt) { d.dispatchEvent(evt); }, {"evt"});
  script::bindClass<EventDispatcherExt, GameEventDispatcher>(domain, "EventDispatcherExt");
  // The explicit reference return types matter: a lambda without one deduces a plain value, which
  // would mean a copy of the dispatcher with listeners apart from those of the shared bus.
  script::bindClass<GED>(domain, "GED")
      .staticProperty("ED", []() -> EventDispatcherExt& { return GED::ED(); })
      .staticProperty("NED", []() -> EventDispatcherExt& { return GED::NED(); })
      .staticProperty("NED2", []() -> EventDispatcherExt& { return GED::NED2(); })
      .staticProperty("GuideED", []() -> EventDispatcherExt& { return GED::GuideED(); });

  // An empty local type that only gives the constants a class to hang on. They cross as plain
  // integers, the form dispatchEvent takes for evtType.
  struct BaseEventIDs {};
  script::bindClass<BaseEventIDs>(domain, "BaseEventID")
      .staticProperty("ServerListLoaded", [] { return static_cast<int>(BaseEventID::ServerListLoaded); })
      .staticProperty("NoticeLoaded", [] { return static_cast<int>(BaseEventID::NoticeLoaded); })
      .staticProperty("MainCityDollyCmp", [] { return static_cast<int>(BaseEventID::MainCityDollyCmp); })
      .staticProperty("LoginHistory", [] { return static_cast<int>(BaseEventID::LoginHistory); });
}

// Binds one tuple type with IParam as its base and returns the binder, so the caller can chain the
// fields, whose number differs by tuple. The script's new gives a default-constructed tuple to be
// filled in field by field.
template <class P>
script::ClassBinder<P> bindParam(script::Domain& domain, const char* name) {
  // pushAny looks up the exact boxed type, so registering IParam does not cover a box that holds a
  // shared_ptr to a derived tuple. Without this line such a box would arrive in the script as nil.
  registerAnyType<P>();
  return script::bindClass<P, IParam>(domain, name).staticMethod("new", [] { return std::make_shared<P>(); });
}

void bindPools(script::Domain& domain) {
  script::bindClass<IClassCache>(domain, "IClassCache")
      .method("FakeCtr", &IClassCache::FakeCtr, {"param"})
      .method("FakeDtr", &IClassCache::FakeDtr)
      .property("doCache", [](const IClassCache& c) { return c.doCache(); },
                [](IClassCache& c, bool value) { c.doCache(value); });
  script::bindClass<IParam, IClassCache>(domain, "IParam");
  registerAnyType<IParam>();

  // The tuples over script values: each member holds any value a script gives, host objects,
  // callbacks, numbers and script objects alike.
  using V = LuaRef;
  bindParam<OneParam<V>>(domain, "OneParam").field("value", &OneParam<V>::value);
  bindParam<TwoParam<V, V>>(domain, "TwoParam")
      .field("value1", &TwoParam<V, V>::value1)
      .field("value2", &TwoParam<V, V>::value2);
  bindParam<ThreeParam<V, V, V>>(domain, "ThreeParam")
      .field("value1", &ThreeParam<V, V, V>::value1)
      .field("value2", &ThreeParam<V, V, V>::value2)
      .field("value3", &ThreeParam<V, V, V>::value3);
  bindParam<FourParam<V, V, V, V>>(domain, "FourParam")
      .field("value1", &FourParam<V, V, V, V>::value1)
      .field("value2", &FourParam<V, V, V, V>::value2)
      .field("value3", &FourParam<V, V, V, V>::value3)
      .field("value4", &FourParam<V, V, V, V>::value4);
  bindParam<FiveParam<V, V, V, V, V>>(domain, "FiveParam")
      .field("value1", &FiveParam<V, V, V, V, V>::value1)
      .field("value2", &FiveParam<V, V, V, V, V>::value2)
      .field("value3", &FiveParam<V, V, V, V, V>::value3)
      .field("value4", &FiveParam<V, V, V, V, V>::value4)
      .field("value5", &FiveParam<V, V, V, V, V>::value5);
  // The typed tuples host code hands to scripts.
  bindParam<OneParam<int>>(domain, "OneParam_int").field("value", &OneParam<int>::value);
  // Each typed tuple needs a script name of its own, since OneParam<int> and OneParam<LuaRef> are
  // unrelated C++ types with separate entries in the pusher table.
  bindParam<OneParam<std::int64_t>>(domain, "OneParam_long").field("value", &OneParam<std::int64_t>::value);
  bindParam<OneParam<bool>>(domain, "OneParam_bool").field("value", &OneParam<bool>::value);
  bindParam<OneParam<std::string>>(domain, "OneParam_string").field("value", &OneParam<std::string>::value);

  using ScriptMap = Map<std::string, LuaRef>;
  script::bindClass<ScriptMap>(domain, "Map")
      .staticMethod("new", [] { return std::make_shared<ScriptMap>(); })
      .method("add", &ScriptMap::add, {"key", "val"})
      .method("reset", &ScriptMap::reset, {"key", "val"})
      .method("remove", &ScriptMap::remove, {"key"})
      .method("get", &ScriptMap::get, {"key"})
      .method("ContainsKey", &ScriptMap::ContainsKey, {"key"})
      .method("clear", &ScriptMap::clear)
      // The table itself: key = value.
      .property("Container",
                [](const ScriptMap& m) {
                  // Built anew at each read, so adding to or removing from the result does not
                  // change the Map; add, reset and remove do that. Each read costs a walk over all
                  // entries, so a script loop should fetch it once.
                  std::unordered_map<std::string, LuaRef> table;
                  m.runAction([&](const std::string& k, const LuaRef& v) { table.emplace(k, v); });
                  return table;
                })
      .property("Count", &ScriptMap::Count);
}

}  // namespace

// A later registration for the same type replaces the earlier one, so binding a second domain just
// stores the same functions again.
void registerAnyPusher(std::type_index type, void (*push)(lua_State*, const std::any&)) { anyPushers()[type] = push; }

// Types are compared exactly, with no numeric conversion: a boxed short or unsigned matches none
// of the tests and becomes nil unless a pusher is registered for it. Each any_cast sits behind the
// test for its own type, as a mismatch would throw std::bad_any_cast.
void pushAny(lua_State* L, const std::any& value) {
  if (!value.has_value()) return lua_pushnil(L);
  const std::type_info& type = value.type();
  if (type == typeid(bool)) return lua_pushboolean(L, std::any_cast<bool>(value));
  if (type == typeid(int)) return lua_pushinteger(L, std::any_cast<int>(value));
  if (type == typeid(std::int64_t)) return lua_pushinteger(L, std::any_cast<std::int64_t>(value));
  if (type == typeid(float)) return lua_pushnumber(L, std::any_cast<float>(value));
  if (type == typeid(double)) return lua_pushnumber(L, std::any_cast<double>(value));
  if (type == typeid(std::string)) return script::push(L, std::any_cast<const std::string&>(value));
  // A std::any made from a string literal holds a const char*, not a std::string, so both need a
  // branch.
  if (type == typeid(const char*)) return script::push(L, std::any_cast<const char*>(value));
  if (type == typeid(LuaRef)) return std::any_cast<const LuaRef&>(value).push(L);
  // Reached only after the built-in types, so a pusher registered for one of those, such as bool,
  // is never used.
  auto it = anyPushers().find(type);
  if (it != anyPushers().end()) return it->second(L, value);
  lua_pushnil(L);
}

// The switch is on the actual Lua type, so the string "10" stays text although Lua could convert
// it to a number.
std::any toAny(lua_State* L, int index) {
  switch (lua_type(L, index)) {
    case LUA_TNONE:
    case LUA_TNIL:
      return {};
    case LUA_TBOOLEAN:
      return lua_toboolean(L, index) != 0;
    case LUA_TNUMBER:
      if (lua_isinteger(L, index)) {
        lua_Integer v = lua_tointeger(L, index);
        // The width follows the value, not the sender's type: 2147483647 is boxed as int,
        // 2147483648 as int64_t. A host int64_t of 7 that passes through a script comes back as
        // int, so a reader expecting 64-bit values must accept both.
        if (v >= INT32_MIN && v <= INT32_MAX) return static_cast<int>(v);
        return static_cast<std::int64_t>(v);
      }
      // Chosen by Lua's number subtype, so 5.0 is boxed as double even though its value is whole.
      return static_cast<double>(lua_tonumber(L, index));
    case LUA_TSTRING:
      return script::Stack<std::string>::check(L, index);
    default:
      // Tables, functions and userdata land here. A host object coming from a script is therefore
      // boxed as a LuaRef, not as its shared_ptr.
      return script::Stack<LuaRef>::check(L, index);
  }
}

void bindCoreServices(script::Domain& domain) {
  script::bindWaits(domain);
  bindScheduler(domain);
  bindEvents(domain);
  bindPools(domain);
  script::bindClass<ThreadHandler>(domain, "ThreadHandler").staticMethod("StopAll", &ThreadHandler::StopAll);
  bindCoreCodecAndClock(domain);
  bindCoreLogging(domain);
}

}  // namespace harbor
