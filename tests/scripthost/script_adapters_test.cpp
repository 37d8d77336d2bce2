// Script classes deriving from the message types and the pooled-object base, through their
// adapters, and a script message on the send path.

#include "scripthost/script_adapters.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <thread>

#include "core/class_cache_manager.h"
#include "core/core_bindings.h"
#include "core/coroutine_manager.h"
#include "net/net_package_handler.h"
#include "platform/engine/component.h"
#include "platform/engine/console_log.h"
#include "platform/engine/scene_object.h"
#include "platform/script/binding.h"
#include "platform/script/byte_array.h"
#include "platform/script/domain.h"
#include "platform/script/script_error.h"
#include "platform/script/script_routine.h"
#include "scripthost/delegates.h"
#include "scripthost/host_callbacks.h"
#include "support/virtual_world.h"

namespace harbor::scripthost {
namespace {

using engine::LogCapture;
using engine::LogType;
using script::ByteArray;
using script::bindClass;

// Drives script-defined messages, enumerators, disposables and pooled objects through the host
// pointers their adapters produce. SetUp binds the base types, registers the adapters and defines
// the script classes Ping, Silent and Failing. A script object crosses to the test when the script
// passes it to a static method of host.Keep, which stores the pointer in the fixture. The tests
// then call the C++ virtuals and check either the script's answer or the fallback used when a
// method is absent, is already running, or has lost its domain.
class ScriptAdaptersTest : public ::testing::Test {
 protected:
  void SetUp() override {
    script::bindByteArray(domain);
    bindClass<IClassCache>(domain, "IClassCache").method("FakeDtr", &IClassCache::FakeDtr);
    bindClass<IParam, IClassCache>(domain, "IParam");
    bindClass<IMsg>(domain, "IMsg");
    // The qualified call is not virtual: it runs BaseMessage's own body whatever the dynamic type
    // of m is.
    bindClass<BaseMessage>(domain, "BaseMessage")
        .method("Read", [](BaseMessage& m, ByteArray& b, int o) { return m.BaseMessage::Read(b, o); }, {"bytes", "offset"});
    // Each static method moves the pointer it receives into a fixture member, so a second call
    // replaces what the first one stored.
    bindClass<ScriptAdaptersTest>(domain, "Keep")
        .staticMethod("message", [this](std::shared_ptr<BaseMessage> m) { message = std::move(m); }, {"m"})
        .staticMethod("imsg", [this](std::shared_ptr<IMsg> m) { imsg = std::move(m); }, {"m"})
        .staticMethod("enumerator", [this](std::shared_ptr<ScriptEnumerator> e) { enumerator = std::move(e); }, {"e"})
        .staticMethod("disposable", [this](std::shared_ptr<ScriptDisposable> d) { disposable = std::move(d); }, {"d"})
        .staticMethod("cached", [this](std::shared_ptr<IClassCache> c) { cached = std::move(c); }, {"c"});
    ILBaseMessageAdapter::Register(domain);
    ILIMsgAdapter::Register(domain);
    ILClassCacheAdapter::Register(domain);
    ILCoroutineAdapter::Register(domain);
    script::bindWaits(domain);
    // Fatal on purpose: when this assertion fails, googletest does not run the test body, which
    // relies on these classes. Ping's bounds check comes before its loop, so a short buffer is
    // left untouched when it raises. Failing raises until the script sets ok on the object.
    ASSERT_TRUE(domain.run(R"(
      -- Writes `count` bytes of 7 (count set by the test), then its id.
      Ping = class('Ping', host.BaseMessage)
      function Ping:GetMsgId() return 42 end
      function Ping:Write(bytes, offset)
        -- As the buffer writers raise it on overflow.
        if offset + (self.count or 3) > bytes.Length then
          error("Exception of type 'XBufferOutOfIndexException' was thrown.")
        end
        for i = 0, (self.count or 3) - 1 do bytes:set(offset + i, 7) end
        return offset + (self.count or 3)
      end
      function Ping:Read(bytes, offset)
        self.readAt = offset
        return host.BaseMessage.Read(self, bytes, offset) + bytes:get(offset)
      end
      Silent = class('Silent', host.BaseMessage)
      Failing = class('Failing', host.BaseMessage)
      function Failing:GetMsgId() return 5 end
      function Failing:Write(bytes, offset)
        if not self.ok then error('broken field') end
        bytes:set(offset, 1)
        return offset + 1
      end
    )"));
  }

  // The setup text is pasted between construction and hand-over, where the new object is the local
  // m; "m.count = 20000" is one such text. The global last keeps the same object within the
  // script's reach, so a test can change it later. The returned pointer is a copy, which lets two
  // results live side by side although the message member holds just the latest.
  std::shared_ptr<BaseMessage> make(const std::string& cls, const std::string& setup = "") {
    EXPECT_TRUE(domain.run("local m = " + cls + ".new() " + setup + " host.Keep.message(m) last = m"));
    return message;
  }

  // Members are destroyed in reverse order, so the kept pointers go first, then the domain, then
  // the world.
  testing::VirtualWorld world;
  script::Domain domain;
  std::shared_ptr<BaseMessage> message;
  std::shared_ptr<IMsg> imsg;
  std::shared_ptr<IClassCache> cached;
  std::shared_ptr<ScriptEnumerator> enumerator;
  std::shared_ptr<ScriptDisposable> disposable;
};

class Host : public engine::Component {};

TEST_F(ScriptAdaptersTest, ScriptEnumeratorRunsOnTheScheduler) {
  LogCapture log;
  world.createObject("scheduler")->addComponent<CoroutineManager>();
  bindCoreServices(domain);
  // Three items a second apart, its current value only under the explicit interface name; not
  // kept by the script, so the scheduler keeps it alive.
  ASSERT_TRUE(domain.run(R"(
    Counter = class('Counter', host.IEnumerator)
    function Counter:MoveNext()
      self.n = (self.n or 0) + 1
      steps = self.n
      return self.n <= 3
    end
    Counter['IEnumerator.get_Current'] = function(self) return engine.Wait.seconds(1) end
    host.CoroutineManager.Singleton:startCoroutine(Counter.new())
    Idle = class('Idle', host.IEnumerator)
    function Idle:get_Current() error('never read') end
    idle = host.CoroutineManager.Singleton:startCoroutine(Idle.new())
    local ok, err = pcall(host.CoroutineManager.Singleton.startCoroutine, host.CoroutineManager.Singleton, {})
    assert(not ok and tostring(err):find('coroutine, function or enumerator', 1, true), tostring(err))
    -- Yielded by a coroutine, or wrapped as a wait: run to its end first (this Counter keeps
    -- step with the first one, so both write the same steps).
    host.CoroutineManager.Singleton:startCoroutine(function()
      coroutine.yield(Counter.new())
      afterYield = steps
      coroutine.yield(engine.Wait.routine(Idle.new()))
      afterWait = true
    end)
  )"));
  // Collects before any time has passed. The first Counter has no script variable holding it, so
  // the step counts below also show that it survived this.
  domain.collectGarbage();
  struct Case {
    double seconds;
    int steps;
  };
  // MoveNext runs once at the start and again after each one-second wait. The running times are
  // 0.5, 1.5, 2.5, 3.5 and 4.5 seconds, giving 1, 2, 3 and 4 steps. The fourth call returns false
  // since 4 <= 3 fails, so the last second adds nothing.
  for (const Case& c : {Case{0.5, 1}, Case{1.0, 2}, Case{1.0, 3}, Case{1.0, 4}, Case{1.0, 4}}) {
    world.stepFor(c.seconds);
    ASSERT_TRUE(domain.run("assert(steps == " + std::to_string(c.steps) + ", tostring(steps))"));
  }
  // Both counters, the Idle enumerators and the wrapping coroutine must all have ended. Idle's
  // get_Current raises, so a logged "never read" would mean that a value was fetched although
  // MoveNext had given no item.
  EXPECT_EQ(world->liveRoutines(), 0u);
  EXPECT_FALSE(log.contains("never read"));
  // The wrapping coroutine resumes only once the yielded Counter has ended, hence it sees 4 in
  // steps and not 1.
  ASSERT_TRUE(domain.run("assert(afterYield == 4 and afterWait, tostring(afterYield))"));
}

// Walk's MoveNext calls the host's MoveNext on itself. That comes back into the proxy while the
// script method is still running, so the proxy answers with its fallback, false, and the recursion
// stops there.
TEST_F(ScriptAdaptersTest, PlainEnumeratorAdapterFindsBareNamesAndGuardsReentry) {
  LogCapture log;
  ILEnumeratorAdatper::Register(domain);
  world.createObject("scheduler")->addComponent<CoroutineManager>();
  bindCoreServices(domain);
  ASSERT_TRUE(domain.run(R"(
    Walk = class('Walk', host.IEnumerator)
    function Walk:MoveNext(extra, more)  -- any parameter count
      self.n = (self.n or 0) + 1
      walked = self.n
      inner = host.IEnumerator.MoveNext(self)  -- back into the proxy: the fallback
      return self.n <= 2
    end
    function Walk:Current(unused) currentReads = (currentReads or 0) + 1 return nil end
    Walk['IEnumerator.get_Current'] = function(self) error('not this name') end
    host.CoroutineManager.Singleton:startCoroutine(Walk.new())
    Still = class('Still', host.IEnumerator)
    function Still:get_Current() error('never read') end
    still = host.CoroutineManager.Singleton:startCoroutine(Still.new())
  )"));
  // Four steps leave room for three MoveNext calls: n = 1 and n = 2 return true and are each
  // followed by one read of Current, then n = 3 returns false. That gives walked 3 and
  // currentReads 2.
  world.steps(4);
  ASSERT_TRUE(domain.run("assert(walked == 3 and inner == false and currentReads == 2, tostring(walked))"));
  EXPECT_EQ(world->liveRoutines(), 0u);
  EXPECT_FALSE(log.contains("never read"));
  // Walk defines both Current and the explicit interface name. The latter raises, so its text in
  // the log would show that the wrong one was picked.
  EXPECT_FALSE(log.contains("not this name"));
}

TEST_F(ScriptAdaptersTest, EnumeratorWithoutMoveNextEndsAtOnceAndDisposesByEitherName) {
  ASSERT_TRUE(domain.run(R"(
    Idle = class('Idle', host.IEnumerator)
    function Idle:get_Current() error('never read') end
    host.Keep.enumerator(Idle.new())
    Closer = class('Closer', host.IDisposable)
    Closer['IDisposable.Dispose'] = function(self) closed = (closed or 0) + 1 end
    function Closer:ToString() return 'closer' end
    host.Keep.disposable(Closer.new())
  )"));
  // With no MoveNext in the script the fallback is false, and get_Current, which would raise, is
  // not consulted.
  EXPECT_FALSE(enumerator->step());
  // The proxy forwards each Dispose and does not remember an earlier one, so two calls leave
  // closed at 2. A script that must release once has to guard that itself.
  disposable->Dispose();
  disposable->Dispose();
  ASSERT_TRUE(domain.run("assert(closed == 2)"));
  // The disposable is made by the same adaptor class that ILCoroutineAdapter uses, and the cast
  // gives access to its textForm, which takes the script's ToString.
  auto* proxy = dynamic_cast<ILCoroutineAdapter::Adaptor*>(disposable.get());
  ASSERT_NE(proxy, nullptr);
  EXPECT_EQ(proxy->textForm(), "closer");
}

TEST_F(ScriptAdaptersTest, ScriptMessageIsReadWrittenAndEncoded) {
  auto m = make("Ping");
  ASSERT_TRUE(m);
  EXPECT_EQ(m->GetMsgId(), 42);
  ByteArray bytes(8);
  // The base's Read returns the offset, 2, and the script adds the byte found there, 5, which
  // makes the 7 expected below.
  bytes.data[2] = 5;
  // The script's Read calls the base's Read, which comes back into the proxy and gives the offset.
  EXPECT_EQ(m->Read(bytes, 2), 7);
  // Encoding runs the script's Write, which puts three bytes of 7 into the buffer as count is not
  // set. The size checked next is the length of that encoding.
  NetBytes data = m->GetMsgData();
  ASSERT_TRUE(data);
  EXPECT_EQ(m->GetMsgSize(), 3);
  EXPECT_EQ(data->data[0], 7);
  EXPECT_EQ(m->cacheTypeName(), "Ping");
}

// The fallbacks are an id of 0 and, for Read and Write, the offset handed back unchanged, as if no
// bytes had been consumed or produced.
TEST_F(ScriptAdaptersTest, MessageWithoutMethodsRunsBaseMessage) {
  auto m = make("Silent");
  ByteArray bytes(4);
  EXPECT_EQ(m->GetMsgId(), 0);
  EXPECT_EQ(m->Read(bytes, 3), 3);
  EXPECT_EQ(m->Write(bytes, 1), 1);
}

// The proxy marks a method as running so that a nested call takes the fallback. The mark has to be
// cleared when the script raises as well, or every later call would quietly bypass the script.
TEST_F(ScriptAdaptersTest, ScriptErrorClearsTheInCallFlag) {
  auto m = make("Failing");
  ByteArray bytes(4);
  EXPECT_THROW(m->Write(bytes, 0), script::ScriptError);
  // The global last is the script object behind m, so setting ok here makes the next Write succeed
  // and return offset 0 + 1.
  ASSERT_TRUE(domain.run("last.ok = true"));
  // The script runs again, not BaseMessage's fallback (which would give 0).
  EXPECT_EQ(m->Write(bytes, 0), 1);
}

// Ping's Write raises as long as offset + 20000 exceeds the buffer's length. GetMsgData has to
// recover from that error and offer more room until the whole message fits; the full size shows
// that nothing was cut off.
TEST_F(ScriptAdaptersTest, LargeScriptMessageGrowsTheBufferOnOverflow) {
  auto m = make("Ping", "m.count = 20000");
  LogCapture log;
  NetBytes data = m->GetMsgData();
  ASSERT_TRUE(data);
  EXPECT_EQ(m->GetMsgSize(), 20000);
}

TEST_F(ScriptAdaptersTest, SendPathQueuesScriptMessagesAndDropsBrokenOnes) {
  // The sending callback discards its bytes and the second callback answers true, so the queue's
  // count depends only on what AddToSendQueue accepts.
  NetPackageHandler handler([](const std::uint8_t*, int) {}, [] { return true; });
  LogCapture log;
  handler.AddToSendQueue(std::static_pointer_cast<IMsg>(make("Ping")));
  EXPECT_EQ(handler.queued(), 1);
  // An encoding error is logged; the message is dropped and nothing is thrown.
  EXPECT_NO_THROW(handler.AddToSendQueue(std::static_pointer_cast<IMsg>(make("Failing"))));
  EXPECT_EQ(handler.queued(), 1);
  EXPECT_TRUE(log.contains("broken field"));
  // No "GetMsgId": the id line names the script type.
  log.clear();
  // Silent's id is the fallback 0, which the handler refuses. The log line carries the script
  // class name and not the name of the C++ proxy.
  handler.AddToSendQueue(std::static_pointer_cast<IMsg>(make("Silent")));
  EXPECT_EQ(handler.queued(), 1);
  EXPECT_TRUE(log.contains("消息id异常 > Silent >0")) << (log.entries().empty() ? "" : log.entries().back().text);
}

TEST_F(ScriptAdaptersTest, IMsgAnswersAndFallbacks) {
  ASSERT_TRUE(domain.run(R"(
    Full = class('Full', host.IMsg)
    function Full:GetMsgId() return 9 end
    function Full:GetMsgSize() return 2 end
    function Full:GetMsgData() return host.ByteArray.new(2) end
    Empty = class('Empty', host.IMsg)
    function Empty:ToString() return '<empty>' end
    Named = class('Named', host.IMsg)
    function Named:GetMsgData() return 'text' end
  )"));
  struct Case {
    const char* cls;
    int id, size;
    bool data;
    const char* log;
  };
  // Missing GetMsgId and GetMsgSize give -1 and missing data gives null, each failure being logged
  // with the object's text. That text is ToString's result for Empty and the class name for Named,
  // which has no ToString.
  const Case cases[] = {
      {"Full", 9, 2, true, nullptr},
      {"Empty", -1, -1, false, "获取id失败<empty>"},
      {"Named", -1, -1, false, "获取size失败Named"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.cls);
    ASSERT_TRUE(domain.run(std::string("host.Keep.imsg(") + c.cls + ".new())"));
    // A capture made anew for each case keeps the error count of Full apart from the errors logged
    // by the other classes.
    LogCapture log;
    EXPECT_EQ(imsg->GetMsgId(), c.id);
    EXPECT_EQ(imsg->GetMsgSize(), c.size);
    // Named does define GetMsgData but returns a string. A result of the wrong type raises,
    // whereas a missing method gives null.
    if (std::string(c.cls) == "Named") {
      EXPECT_THROW(imsg->GetMsgData(), script::ScriptError);  // not a byte array
    } else {
      EXPECT_EQ(imsg->GetMsgData() != nullptr, c.data);
    }
    if (c.log) EXPECT_TRUE(log.contains(c.log));
    else EXPECT_EQ(log.count(LogType::Error), 0u);
  }
}

TEST_F(ScriptAdaptersTest, PooledScriptObjectHooksAndName) {
  ASSERT_TRUE(domain.run(R"(
    Pooled = class('Pooled', host.IClassCache)
    function Pooled:FakeCtr(param) self.made = (self.made or 0) + 1 end
    function Pooled:FakeDtr() self.dropped = (self.dropped or 0) + 1 end
    host.Keep.cached(Pooled.new()) obj = nil
  )"));
  // Pooled.new() was passed inline, so the script has no variable for the object, and both hooks
  // run through the host pointer alone.
  cached->FakeCtr(nullptr);
  cached->FakeDtr();
  cached->FakeDtr();
  EXPECT_EQ(cached->cacheTypeName(), "Pooled");
  auto r = domain.invokeStatic("Pooled", "new");  // the domain still answers
  EXPECT_TRUE(r.ok);
}

TEST_F(ScriptAdaptersTest, CallsOffTheMainThreadRaise) {
  auto m = make("Ping");
  bool raised = false;
  // The catch sits inside the thread because an exception that leaves a thread's function ends the
  // process. Joining before raised is read orders the two accesses.
  std::thread([&] {
    try {
      m->GetMsgId();
    } catch (const script::ScriptError&) {
      raised = true;
    }
  }).join();
  EXPECT_TRUE(raised);
}

TEST_F(ScriptAdaptersTest, ClosedDomainFallsBack) {
  // Declared outside the block so that the message outlives the domain that made it.
  std::shared_ptr<BaseMessage> m;
  {
    script::Domain other;
    bindClass<IClassCache>(other, "IClassCache");
    bindClass<IMsg>(other, "IMsg");
    bindClass<BaseMessage>(other, "BaseMessage");
    ILBaseMessageAdapter::Register(other);
    bindClass<ScriptAdaptersTest>(other, "Keep")
        .staticMethod("message", [&](std::shared_ptr<BaseMessage> k) { m = std::move(k); }, {"m"});
    ASSERT_TRUE(other.run("P = class('P', host.BaseMessage) function P:GetMsgId() return 3 end host.Keep.message(P.new())"));
    EXPECT_EQ(m->GetMsgId(), 3);
  }
  // The same call gave 3 while the domain was open. Now the proxy finds no script instance and
  // returns BaseMessage's 0 without touching the closed state.
  EXPECT_EQ(m->GetMsgId(), 0);
  EXPECT_FALSE(m->msgIdentity().hasScriptInstance);
}

// Sorting host lists of script messages: the converted comparison hands both messages to the
// script as the script objects themselves.
TEST_F(ScriptAdaptersTest, ScriptMessagesAreComparedThroughTheConvertedComparison) {
  registerDelegates(domain);
  using Adaptor = ILBaseMessageAdapter::Adaptor;
  std::shared_ptr<BaseMessage> small = make("Ping", "m.count = 1");
  std::shared_ptr<BaseMessage> large = make("Ping", "m.count = 5");
  ASSERT_TRUE(domain.run("function byCount(a, b) return a.count - b.count end"));
  lua_State* L = domain.state();
  lua_getglobal(L, "byCount");
  // Converts the function on top of the Lua stack. The stack slot is popped straight afterwards,
  // so the delegate has to keep its own hold on the function.
  auto compare = domain.delegateManager().convert<Comparison<Adaptor*>>(L, -1);
  lua_pop(L, 1);
  ASSERT_TRUE(compare && *compare);
  // The comparison takes adaptor pointers while make gives BaseMessage pointers; a null from
  // either cast stops the test before the calls.
  auto* a = dynamic_cast<Adaptor*>(small.get());
  auto* b = dynamic_cast<Adaptor*>(large.get());
  ASSERT_TRUE(a && b);
  // The script subtracts the counts: 1 - 5 = -4, the reverse order gives 4, and a message against
  // itself gives 0.
  EXPECT_EQ((*compare)(a, b), -4);
  EXPECT_EQ((*compare)(b, a), 4);
  EXPECT_EQ((*compare)(a, a), 0);
}

}  // namespace
}  // namespace harbor::scripthost
