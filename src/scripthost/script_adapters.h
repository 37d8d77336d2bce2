#pragma once
// Cross-binding adapters through which script classes derive from the host's message types, its
// pooled-object base and the enumerator interfaces. Each adapter's Adaptor is the host proxy of
// one script object: it derives from the base and overrides the base's overridable operations,
// forwarding each to the script class's method of the same name (looked up once per proxy and
// operation) or running the fallback named below. Main thread only: a forwarded call off the
// main thread raises ScriptError. The send path asks a queued script message for its id, size
// and data on the main thread, when Send queues it.
//
//   ILBaseMessageAdapter::Register(domain);   // or through ILScriptBinder's adapter slots
//   -- script: Ping = class('Ping', host.BaseMessage)
//   --         function Ping:GetMsgId() return 7 end
//   --         function Ping:Write(bytes, offset) ... return offset + n end

#include <cstdint>
#include <memory>
#include <string>

#include "core/i_class_cache.h"
#include "net/message_handle.h"
#include "platform/engine/routine.h"
#include "platform/script/domain.h"
#include "platform/script/proxy.h"

namespace harbor::scripthost {

// A proxy with the text form of its script object: the script's "ToString" when its class
// defines one, else the script type's name.
class TextFormProxy : public script::ScriptProxy {
 public:
  std::string textForm();
  // The script type's name; empty when the script object is gone.
  std::string scriptTypeName() const;

 protected:
  // Refuses calls off the interpreter's main thread (the lookup alone would fall back silently).
  void requireMainThread(const char* operation) const;

 private:
  Method mToString;
};

class ILBaseMessageAdapter {
 public:
  // Guarded; fallback BaseMessage's own operation. The pooled-object hooks, GetMsgSize,
  // GetMsgData and GetLocalData are BaseMessage's and reach the script's "Write" virtually.
  class Adaptor final : public BaseMessage, public TextFormProxy {
   public:
    Adaptor() = default;
    // BaseMessage's construction first, then the link to the script object at `object`.
    Adaptor(lua_State* L, int object);

    int Read(script::ByteArray& bytes, int offset) override;
    int Write(script::ByteArray& bytes, int offset) override;
    int WriteWithType(script::ByteArray& bytes, int offset) override;
    void Reset() override;
    std::int32_t GetMsgId() override;
    Identity msgIdentity() const override;
    std::string cacheTypeName() const override;

   private:
    Method mMsgMethod, mReadMethod, mRstMethod, mWriteMethod, mWriteTypeMethod;
  };
  static void Register(script::Domain& domain);
};

class ILIMsgAdapter {
 public:
  // Unguarded. Without "GetMsgId" / "GetMsgSize": "获取id失败" / "获取size失败" and the text form
  // to the engine's error log, -1. Without "GetMsgData": none.
  class Adaptor final : public IMsg, public TextFormProxy {
   public:
    std::int32_t GetMsgId() override;
    std::int32_t GetMsgSize() override;
    NetBytes GetMsgData() override;

   private:
    Method mIdMethod, mSizeMethod, mDataMethod;
  };
  static void Register(script::Domain& domain);
};

class ILClassCacheAdapter {
 public:
  // Guarded; fallback nothing. doCache is IClassCache's own.
  class Adaptor final : public IClassCache, public TextFormProxy {
   public:
    void FakeCtr(const std::shared_ptr<IParam>& param) override;
    void FakeDtr() override;
    std::string cacheTypeName() const override;

   private:
    Method mCtrMethod, mDtrMethod;
  };
  static void Register(script::Domain& domain);
};

// The enumerator interfaces through which script classes hand resumable routines to the host:
// bound as "IEnumerator" (a routine body: each step advances, then reads the current value as
// the wait) and "IDisposable". The base enumerator is empty: it ends at once.
class ScriptEnumerator : public engine::RoutineBody {
 public:
  virtual engine::Wait Current() { return {}; }
  virtual bool MoveNext() { return false; }
  virtual void Reset() {}

  bool step() override;
  const engine::Wait& current() const override { return m_current; }

 private:
  engine::Wait m_current;
};

class ScriptDisposable {
 public:
  virtual ~ScriptDisposable() = default;
  virtual void Dispose() {}
};

class ILCoroutineAdapter {
 public:
  // Unguarded. Current value "get_Current", else (tried at the first lookup only)
  // "IEnumerator.get_Current"; dispose "Dispose", else "IDisposable.Dispose"; advance
  // "MoveNext" (false without it); reset "Reset". The current value is read as a wait: nil for
  // the next frame, a coroutine, function or script enumerator run first, or an engine.Wait. The
  // scheduler's and the waits' bindings take a script enumerator as a routine.
  class Adaptor final : public ScriptEnumerator, public ScriptDisposable, public TextFormProxy {
   public:
    engine::Wait Current() override;
    void Dispose() override;
    bool MoveNext() override;
    void Reset() override;

   private:
    // Looks `name` up, or `second` when `name` is missing, once: one handle for both.
    bool findEither(Method& method, const char* name, const char* second);
    Method mCurrentMethod, mDisposeMethod, mMoveNextMethod, mResetMethod;
  };
  // The base types script classes may derive from through this adapter.
  static constexpr const char* BaseCLRTypes[] = {"IEnumerator", "IDisposable"};
  // Binds the two interfaces and registers the adapter for both.
  static void Register(script::Domain& domain);
};

// The plain enumerator through its members' bare names, whatever their parameter counts: current
// value "Current" (none without it; read as a wait, as ILCoroutineAdapter's), advance "MoveNext"
// (false), reset "Reset" (nothing). Guarded: a call from inside the script's own method takes the
// fallback. Not among ILScriptBinder's adapters, so no script class is backed by it unless
// Register is called on a domain of one's own.
class ILEnumeratorAdatper {
 public:
  class Adaptor final : public ScriptEnumerator, public TextFormProxy {
   public:
    ~Adaptor() override;
    engine::Wait Current() override;
    bool MoveNext() override;
    void Reset() override;

   private:
    struct ByName {
      int ref = LUA_NOREF;
      bool got = false;
    };
    bool findByName(ByName& method, const char* name);
    template <class R, class F>
    R forwardByName(ByName& method, bool& called, const char* name, F&& fallback);

    bool curCalled = false;
    ByName curMethod;
    bool mnCalled = false;
    ByName mnMethod;
    bool rstCalled = false;
    ByName rstMethod;
  };
  // Makes this the adapter of IEnumerator in `domain` (in place of ILCoroutineAdapter's).
  static void Register(script::Domain& domain);
};

// The script host's message and pooled-object adapters into ILScriptBinder's slots.
void installScriptAdapters();

}  // namespace harbor::scripthost
