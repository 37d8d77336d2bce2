/*
 * Carries host calls on a proxy into the script object behind it and brings the results back. Each
 * forwarded operation first refuses a wrong thread, then looks the script method up through a
 * handle kept in the proxy, and runs either that method or a fallback. Enumerators take an extra
 * step: their current value is turned into an engine wait, which step() stores. The Register
 * functions tell a domain which proxy to build for a base; installScriptAdapters hands four of
 * them to ILScriptBinder and has to run before Bind to have an effect there.
 */
#include "scripthost/script_adapters.h"

#include <type_traits>

#include <lua.hpp>

#include "platform/engine/console_log.h"
#include "platform/script/binding.h"
#include "platform/script/script_routine.h"
#include "scripthost/il_script_binder.h"

namespace harbor::scripthost {

// Reads __name from the script object's metatable. Off the main thread the result is empty rather
// than an error, so callers take an empty name to mean that the script object cannot be reached.
std::string TextFormProxy::scriptTypeName() const {
  lua_State* L = anchor() ? anchor()->state() : nullptr;
  if (!L || !anchor()->onMainThread()) return {};
  const int top = lua_gettop(L);
  std::string name;
  if (pushInstance(L) && lua_getmetatable(L, -1) && lua_getfield(L, -1, "__name") == LUA_TSTRING)
    name = lua_tostring(L, -1);
  lua_settop(L, top);
  return name;
}

void TextFormProxy::requireMainThread(const char* operation) const {
  // Without an anchor or a live state nothing is thrown, so the operation goes on to its lookup
  // and can end in the fallback.
  if (anchor() && anchor()->state() && !anchor()->onMainThread())
    throw script::ScriptError(std::string("Failed to call script method '") + operation +
                              "': the interpreter is used off its main thread.");
}

std::string TextFormProxy::textForm() {
  requireMainThread("ToString");
  if (find(mToString, "ToString", 0)) return invoke<std::string>(mToString, "ToString");
  return scriptTypeName();
}

// --- messages ---

ILBaseMessageAdapter::Adaptor::Adaptor(lua_State* L, int object) : BaseMessage() {
  link(L, object, script::Ownership::Script);
}

int ILBaseMessageAdapter::Adaptor::Read(script::ByteArray& bytes, int offset) {
  requireMainThread("Read");
  // The base is named explicitly: a plain virtual call would come back to this override and never
  // end. The same holds for the other fallbacks of this class.
  return forward<int>(mReadMethod, "Read", 2, [&] { return BaseMessage::Read(bytes, offset); }, bytes, offset);
}

int ILBaseMessageAdapter::Adaptor::Write(script::ByteArray& bytes, int offset) {
  requireMainThread("Write");
  return forward<int>(mWriteMethod, "Write", 2, [&] { return BaseMessage::Write(bytes, offset); }, bytes, offset);
}

int ILBaseMessageAdapter::Adaptor::WriteWithType(script::ByteArray& bytes, int offset) {
  requireMainThread("WriteWithType");
  return forward<int>(mWriteTypeMethod, "WriteWithType", 2,
                      [&] { return BaseMessage::WriteWithType(bytes, offset); }, bytes, offset);
}

void ILBaseMessageAdapter::Adaptor::Reset() {
  requireMainThread("Reset");
  forward<void>(mRstMethod, "Reset", 0, [&] { BaseMessage::Reset(); });
}

std::int32_t ILBaseMessageAdapter::Adaptor::GetMsgId() {
  requireMainThread("GetMsgId");
  return forward<int>(mMsgMethod, "GetMsgId", 0, [&] { return BaseMessage::GetMsgId(); });
}

IMsg::Identity ILBaseMessageAdapter::Adaptor::msgIdentity() const {
  Identity who;
  who.isScriptMessage = true;
  who.scriptTypeName = scriptTypeName();
  // The name doubles as the sign of life: when scriptTypeName gives nothing, be it only for the
  // wrong thread, the message counts as having no script instance.
  who.hasScriptInstance = !who.scriptTypeName.empty();
  return who;
}

std::string ILBaseMessageAdapter::Adaptor::cacheTypeName() const {
  std::string name = scriptTypeName();
  // Script classes behind this adapter share one C++ type, so the script's own name is what keeps
  // them apart.
  return name.empty() ? BaseMessage::cacheTypeName() : name;
}

void ILBaseMessageAdapter::Register(script::Domain& domain) {
  // Written out because this Adaptor links itself to the script object in its constructor. The box
  // is typed as BaseMessage, so the pointer is converted to that base first; it still destroys the
  // full Adaptor.
  domain.registerAdapter(&script::typeOf<BaseMessage>(), [](lua_State* L, int object) {
    auto proxy = std::make_shared<Adaptor>(L, object);
    script::stack_detail::pushBox<script::SharedBox<BaseMessage>>(L, &script::typeOf<BaseMessage>(),
                                                                 std::shared_ptr<BaseMessage>(proxy));
  });
}

std::int32_t ILIMsgAdapter::Adaptor::GetMsgId() {
  requireMainThread("GetMsgId");
  return forwardUnguarded<int>(mIdMethod, "GetMsgId", 0, [&] {
    // textForm may call the script's ToString, so script code can run even in this fallback.
    engine::ConsoleLog::error("获取id失败" + textForm());
    return -1;
  });
}

std::int32_t ILIMsgAdapter::Adaptor::GetMsgSize() {
  requireMainThread("GetMsgSize");
  return forwardUnguarded<int>(mSizeMethod, "GetMsgSize", 0, [&] {
    engine::ConsoleLog::error("获取size失败" + textForm());
    return -1;
  });
}

NetBytes ILIMsgAdapter::Adaptor::GetMsgData() {
  requireMainThread("GetMsgData");
  return forwardUnguarded<NetBytes>(mDataMethod, "GetMsgData", 0, [] { return NetBytes(); });
}

void ILIMsgAdapter::Register(script::Domain& domain) { script::registerAdapter<IMsg, Adaptor>(domain); }

// --- pooled objects ---

void ILClassCacheAdapter::Adaptor::FakeCtr(const std::shared_ptr<IParam>& param) {
  requireMainThread("FakeCtr");
  forward<void>(mCtrMethod, "FakeCtr", 1, [] {}, param);
}

void ILClassCacheAdapter::Adaptor::FakeDtr() {
  requireMainThread("FakeDtr");
  forward<void>(mDtrMethod, "FakeDtr", 0, [] {});
}

std::string ILClassCacheAdapter::Adaptor::cacheTypeName() const {
  std::string name = scriptTypeName();
  return name.empty() ? IClassCache::cacheTypeName() : name;
}

void ILClassCacheAdapter::Register(script::Domain& domain) { script::registerAdapter<IClassCache, Adaptor>(domain); }

// --- enumerators ---

bool ScriptEnumerator::step() {
  // Advance first, then read. Current can run script code, so it is read once per step and kept
  // for current(); when the advance fails, the earlier wait stays in place.
  if (!MoveNext()) return false;
  m_current = Current();
  return true;
}

bool ILCoroutineAdapter::Adaptor::findEither(Method& method, const char* name, const char* second) {
  if (method.got) return find(method, name, 0);
  if (find(method, name, 0)) return true;
  // Clears the recorded miss, or find would not look again. For a class with only
  // IEnumerator.get_Current the first search misses, the second fills the same handle, and later
  // calls use it although they pass the name get_Current.
  method.got = false;
  return find(method, second, 0);
}

namespace {

// Calls the script function `ref` on the script object of `self` and reads its result as a wait:
// nil for the next frame, a coroutine, function or script enumerator run first, or an engine.Wait.
engine::Wait callForWait(const script::ScriptInstance& self, int ref, const char* name) {
  // The anchor is used without a test, so callers check the lookup and scriptPresent first.
  lua_State* L = self.anchor()->state();
  script::Domain& domain = script::Domain::from(L);
  script::Domain::HostSection host(domain);
  // Puts the stack back on every way out, including the throws below.
  struct Restore {
    lua_State* L;
    int top;
    ~Restore() { lua_settop(L, top); }
  } restore{L, lua_gettop(L)};
  lua_rawgeti(L, LUA_REGISTRYINDEX, ref);
  self.pushInstance(L);
  std::string error;
  if (!domain.protectedCall(1, 1, &error))
    throw script::ScriptError(std::string("Failed to call script method '") + name + "': " + error);
  if (lua_isnil(L, -1)) return engine::wait::nextFrame();
  try {
    // Values that can run as a routine are recognised before plain waits. A box without routineOf
    // falls through to the engine.Wait check, whose mismatch is reported under the method's name.
    if (auto* box = script::stack_detail::toBox(L, -1); box && box->get() && box->type()->routineOf)
      return engine::wait::routine(box->type()->routineOf(L, -1));
    if (lua_isthread(L, -1) || lua_isfunction(L, -1)) return engine::wait::routine(script::routineBodyOf(L, -1));
    return script::Stack<engine::Wait>::check(L, -1);
  } catch (const script::TypeMismatch& e) {
    throw script::ScriptError(std::string("Failed to call script method '") + name + "': bad result (" + e.what() + ").");
  }
}

}  // namespace

engine::Wait ILCoroutineAdapter::Adaptor::Current() {
  requireMainThread("get_Current");
  if (!findEither(mCurrentMethod, "get_Current", "IEnumerator.get_Current") || !scriptPresent()) return {};
  return callForWait(*this, mCurrentMethod.ref, "get_Current");
}

void ILCoroutineAdapter::Adaptor::Dispose() {
  requireMainThread("Dispose");
  if (!findEither(mDisposeMethod, "Dispose", "IDisposable.Dispose") || !scriptPresent()) return;
  invoke<void>(mDisposeMethod, "Dispose");
}

bool ILCoroutineAdapter::Adaptor::MoveNext() {
  requireMainThread("MoveNext");
  // With this fallback step() stops at once and Current is not read.
  return forwardUnguarded<bool>(mMoveNextMethod, "MoveNext", 0, [] { return false; });
}

void ILCoroutineAdapter::Adaptor::Reset() {
  requireMainThread("Reset");
  forwardUnguarded<void>(mResetMethod, "Reset", 0, [] {});
}

void ILCoroutineAdapter::Register(script::Domain& domain) {
  script::bindClass<ScriptEnumerator>(domain, BaseCLRTypes[0])
      .method("MoveNext", [](ScriptEnumerator& e) { return e.MoveNext(); })
      .method("Reset", [](ScriptEnumerator& e) { e.Reset(); });
  script::bindClass<ScriptDisposable>(domain, BaseCLRTypes[1])
      .method("Dispose", [](ScriptDisposable& d) { d.Dispose(); });
  // One proxy type for both bases; the box is typed as the base the script class names.
  script::registerAdapter<ScriptEnumerator, Adaptor>(domain);
  script::registerAdapter<ScriptDisposable, Adaptor>(domain);
}

ILEnumeratorAdatper::Adaptor::~Adaptor() {
  // This class took these references itself with luaL_ref, so it has to give them back; otherwise
  // the registry would hold the functions for as long as the interpreter lives.
  if (!anchor()) return;
  for (const ByName* m : {&curMethod, &mnMethod, &rstMethod})
    if (m->ref != LUA_NOREF) anchor()->release(m->ref);
}

bool ILEnumeratorAdatper::Adaptor::findByName(ByName& method, const char* name) {
  if (method.got) return method.ref != LUA_NOREF;
  lua_State* L = anchor() ? anchor()->state() : nullptr;
  if (!L || !anchor()->onMainThread()) return false;
  // Set only once a lookup is possible, so a call that comes too early does not record a miss.
  // From here on the answer is final, found or not.
  method.got = true;
  const int top = lua_gettop(L);
  // Any parameter count; script methods only (a host method is not an override).
  if (pushInstance(L) && lua_getmetatable(L, -1) && lua_getfield(L, -1, name) == LUA_TFUNCTION &&
      !lua_iscfunction(L, -1))
    method.ref = luaL_ref(L, LUA_REGISTRYINDEX);
  lua_settop(L, top);
  return method.ref != LUA_NOREF;
}

template <class R, class F>
R ILEnumeratorAdatper::Adaptor::forwardByName(ByName& method, bool& called, const char* name, F&& fallback) {
  requireMainThread(name);
  // A set flag means this operation's script method is already running on this proxy: a MoveNext
  // that calls its base gets false instead of entering itself again. Each operation has its own
  // flag, so Current still reaches the script from inside MoveNext.
  if (!findByName(method, name) || called || !scriptPresent()) return fallback();
  // Clears the flag when the call throws too; otherwise one script error would send every later
  // call to the fallback.
  struct Clear {
    bool& flag;
    ~Clear() { flag = false; }
  } clear{called};
  called = true;
  if constexpr (std::is_same_v<R, engine::Wait>) {
    return callForWait(*this, method.ref, name);
  } else {
    // invoke expects a Method, so the reference found by bare name is wrapped as one already
    // looked up.
    Method found{method.ref, true, false};
    return invoke<R>(found, name);
  }
}

engine::Wait ILEnumeratorAdatper::Adaptor::Current() {
  return forwardByName<engine::Wait>(curMethod, curCalled, "Current", [] { return engine::Wait(); });
}

bool ILEnumeratorAdatper::Adaptor::MoveNext() {
  return forwardByName<bool>(mnMethod, mnCalled, "MoveNext", [] { return false; });
}

void ILEnumeratorAdatper::Adaptor::Reset() {
  forwardByName<void>(rstMethod, rstCalled, "Reset", [] {});
}

void ILEnumeratorAdatper::Register(script::Domain& domain) {
  script::bindClass<ScriptEnumerator>(domain, ILCoroutineAdapter::BaseCLRTypes[0]);
  script::registerAdapter<ScriptEnumerator, Adaptor>(domain);
}

// Slots are matched by name, so the order of these calls does not change the order in which Bind
// registers the adapters.
void installScriptAdapters() {
  ILScriptBinder::SetAdapter("ILCoroutineAdapter", &ILCoroutineAdapter::Register);
  ILScriptBinder::SetAdapter("ILIMsgAdapter", &ILIMsgAdapter::Register);
  ILScriptBinder::SetAdapter("ILBaseMessageAdapter", &ILBaseMessageAdapter::Register);
  ILScriptBinder::SetAdapter("ILClassCacheAdapter", &ILClassCacheAdapter::Register);
}

}  // namespace harbor::scripthost
