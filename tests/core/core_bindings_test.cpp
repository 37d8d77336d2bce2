/*
 * Runs Lua snippets against the host table set up by bindCoreServices and checks the results from
 * both sides, as script globals and as host state. Each test has its own script domain and its own
 * world with a scheduler component, and routines advance only when the test steps that world.
 * Globals set by one snippet remain for later ones in the same test. The event buses, the event
 * pool, Debuger and the DelegateLogger sink are static and outlive a test, so what a test leaves
 * in them has to be cleared.
 */
#include "core/core_bindings.h"

#include <gtest/gtest.h>

#include <string>

#include "core/coroutine_manager.h"
#include "core/debuger.h"
#include "core/debuger_console.h"
#include "core/delegate_logger.h"
#include "core/game_event_dispatcher.h"
#include "core/logger.h"
#include "core/params.h"
#include "platform/engine/console_log.h"
#include "platform/engine/scene_object.h"
#include "support/virtual_world.h"

namespace harbor {
namespace {

class CoreBindingsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The world owns the component; manager only points at it. Scripts reach it as
    // host.CoroutineManager.Singleton.
    manager = &world.createObject("scheduler")->addComponent<CoroutineManager>();
    bindCoreServices(domain);
  }
  void TearDown() override {
    // Handlers left on these static buses refer to script functions or to a test's locals, so they
    // must go before the domain is destroyed with the fixture.
    for (auto* bus : {&GED::ED(), &GED::NED(), &GED::NED2(), &GED::GuideED()}) bus->clear();
  }

  // Runs `code`; gives "" on success, else the logged error.
  std::string run(const std::string& code) {
    engine::LogCapture log;
    if (domain.run(code)) return "";
    auto entries = log.entries();
    // Only the last entry is returned, and "?" stands for a failure that logged nothing, so a
    // failed snippet is not mistaken for success.
    return entries.empty() ? "?" : entries.back().text;
  }
  std::string global(const char* name) {
    lua_State* L = domain.state();
    lua_getglobal(L, name);
    // Pushes the converted string above the original value, hence the pop of two. The text is
    // copied first because Lua may free the string once it leaves the stack. An unset global reads
    // as "nil".
    std::string text = luaL_tolstring(L, -1, nullptr);
    lua_pop(L, 2);
    return text;
  }

  testing::VirtualWorld world;
  CoroutineManager* manager = nullptr;
  // Declared last and so destroyed first, while the world and its scheduler still exist.
  script::Domain domain;
};

TEST_F(CoreBindingsTest, HandlerAddedAndRemovedFromScriptsIsReallyRemoved) {
  EXPECT_EQ(run(R"(
    count, last = 0, nil
    local ed = host.GED.ED
    local function onEvent(evt) count = count + 1 last = evt.Data end
    ed:addListener(7, onEvent)
    ed:addListener(7, onEvent)   -- the same function again is the same handler
    ed:dispatchEvent(7, 42)
    ed:removeListener(7, onEvent)
    ed:dispatchEvent(7, 1)
  )"), "");
  // Adding the same function twice gives one call, and the dispatch after removeListener adds
  // none. A wrapper made anew for each call would break both, as the bus could not recognise the
  // function.
  EXPECT_EQ(global("count"), "1");
  EXPECT_EQ(global("last"), "42");
  // Checked on the host side too: with its last handler gone, event 7 has no entry left.
  EXPECT_FALSE(GED::ED().eventHandlers().contains(7));
}

TEST_F(CoreBindingsTest, EventDataCrossesBothWays) {
  std::any seen;
  GED::NED().addListener(3, EventHandler([&](GameEvent& e) { seen = e.Data; }));
  EXPECT_EQ(run(R"(
    host.GED.NED:addListenerOnce(-1000, function(evt) got = evt.EventId .. ':' .. tostring(evt.Data) end)
    host.GED.NED:dispatchEvent(3, 'from script')
  )"), "");
  // A script string arrives as std::string; any_cast throws for any other stored type.
  EXPECT_EQ(std::any_cast<std::string>(seen), "from script");
  GED::NED().dispatchEvent(BaseEventID::ServerListLoaded, 5);
  GED::NED().dispatchEvent(BaseEventID::ServerListLoaded, 6);  // once: the script saw only the first
  EXPECT_EQ(global("got"), "-1000:5");
  auto param = std::make_shared<OneParam<int>>();
  param->value = 9;
  // A host parameter object keeps its fields in scripts, so evt.Data.value reads the 9 stored in
  // it.
  EXPECT_EQ(run("host.GED.NED:addListener(4, function(evt) boxed = evt.Data.value end)"), "");
  GED::NED().dispatchEvent(4, param);
  EXPECT_EQ(global("boxed"), "9");
  EXPECT_EQ(run("assert(host.BaseEventID.ServerListLoaded == -1000)"), "");
}

TEST_F(CoreBindingsTest, PooledEventsDispatchFromScriptsAndGoBackToThePoolOnce) {
  GED::GuideED().dispatchEvent(0);  // the pool's first batch is made
  // Read after the first dispatch, so that filling the pool does not count as a difference.
  const int free = ObjectFactory<GameEvent>::freeCount();
  // The dispatch resets the event and returns it to the pool, so a script may read its data only
  // inside the handler. Afterwards EventId is -1 and Data is nil.
  EXPECT_EQ(run(R"(
    local evt = host.ObjectFactory.create()
    evt.EventId = 11
    evt.Data = { answer = 42 }
    host.GED.GuideED:addListener(11, function(e) answer = e.Data.answer end)
    host.GED.GuideED:dispatchEvent(evt)
    assert(evt.EventId == -1 and evt.Data == nil)
    assert(host.ObjectFactory.recycle == nil)  -- the dispatch gave it back already
  )"), "");
  EXPECT_EQ(global("answer"), "42");
  // One event taken and one returned gives the same count; a second return would show as one more.
  EXPECT_EQ(ObjectFactory<GameEvent>::freeCount(), free);
}

TEST_F(CoreBindingsTest, SchedulerAndBusesEndToEnd) {
  // The routine runs up to its first yield, then continues after 1 and 2 seconds. The call with
  // delay -1 comes before the one with 0.5 although it was added later, and the stopped routine
  // never gets past its yield.
  EXPECT_EQ(run(R"(
    trace = {}
    local function note(s) trace[#trace + 1] = s end
    local cm = host.CoroutineManager.Singleton
    host.GED.ED:addListener(1, function(evt) note('event ' .. evt.Data) end)
    local id = cm:startCoroutine(function()
      note('start')
      coroutine.yield(engine.Wait.seconds(1))
      host.GED.ED:dispatchEvent(1, 'after 1s')
      coroutine.yield(engine.Wait.realSeconds(1))
      note('end')
    end)
    assert(id > 0)
    cm:delayedCall(0.5, function() note('delayed') end)
    cm:delayedCall(-1, function(p) note('now ' .. p) end, 'p')
    local stopped = cm:startCoroutine(function() coroutine.yield() note('never') end)
    cm:stopCoroutine(stopped)
    interval = host.SimpleInterval.new()
    ticks = 0
    interval:DoActionWithTimes(0.25, function() ticks = ticks + 1 end, false, 3)
  )"), "");
  // Long enough for both one-second waits and for three ticks at 0.25, which end after 0.75
  // seconds.
  world.stepFor(3.0);
  EXPECT_EQ(run("assert(table.concat(trace, '|') == 'start|now p|delayed|event after 1s|end', table.concat(trace, '|'))"),
            "");
  // Twelve ticks would fit into three seconds; the limit of 3 stops the interval, which then reads
  // as not running.
  EXPECT_EQ(global("ticks"), "3");
  EXPECT_EQ(run("assert(not interval.IsRunning)"), "");
}

TEST_F(CoreBindingsTest, ScriptRoutineErrorIsLoggedAndTheSchedulerGoesOn) {
  // Needed besides the capture inside run, which ends with the snippet; the routine fails later,
  // while the world is stepped.
  engine::LogCapture log;
  EXPECT_EQ(run(R"(
    local cm = host.CoroutineManager.Singleton
    cm:startCoroutine(function() coroutine.yield() error('task failed') end)
    cm:delayedCall(0.1, function() later = true end)
  )"), "");
  world.stepFor(0.5);
  EXPECT_TRUE(log.contains("task failed"));
  // The call due at 0.1 seconds still happens although the other routine failed.
  EXPECT_EQ(global("later"), "true");
}

TEST_F(CoreBindingsTest, ARoutineHandedItsOwnRunningCoroutineGoesOn) {
  engine::LogCapture log;
  // Called directly because run returns log text only for a failed snippet, and this one succeeds
  // while logging a refusal.
  EXPECT_TRUE(domain.run(R"(
    local cm = host.CoroutineManager.Singleton
    steps = 0
    cm:startCoroutine(function()
      local a, b, c = 'a', 'b', 'c'
      cm:startCoroutine(coroutine.running())
      steps = steps + 1
      coroutine.yield()
      steps = steps + 1
      assert(a .. b .. c == 'abc')
    end)
  )"));
  world.steps(3);
  // The second step lies after the yield, so the refused start neither ended the routine nor left
  // it waiting.
  EXPECT_EQ(global("steps"), "2");
  EXPECT_TRUE(log.contains("already running"));
}

TEST_F(CoreBindingsTest, SchedulerReadsAsGoneOnceDestroyed) {
  // cm is a global on purpose: the later snippets test a handle that outlives its component.
  EXPECT_EQ(run("cm = host.CoroutineManager.Singleton assert(not host.IsNull(cm))"), "");
  engine::destroyImmediate(manager);
  EXPECT_EQ(run("assert(host.IsNull(cm) and host.CoroutineManager.Singleton == nil)"), "");
  // A method call on the dead handle raises a script error that mentions "destroyed".
  EXPECT_NE(run("cm:stopCoroutine(1)").find("destroyed"), std::string::npos);
}

// Each Write returns the next offset and each Read returns the value and the next offset, so calls
// chain through p and q. Running past the end and passing a value out of range both raise errors
// that pcall can catch.
TEST_F(CoreBindingsTest, XBufferRoundTripsAndChecksBounds) {
  // The offsets add up to 21: 4 for the int, 8 for the long, 2 for the string length, 6 for the
  // text (é takes two bytes in UTF-8) and 1 for the bool. Integers are big-endian, so -2 begins
  // with 0xFF and ends with 0xFE. A nil string is written as length zero and reads back as ''; at
  // offset 30 it just fits into 32 bytes, while an int there does not.
  EXPECT_EQ(run(R"(
    local b = host.ByteArray.new(32)
    local p = host.XBuffer.WriteInt(-2, b, 0)
    p = host.XBuffer.WriteLong(2^53 // 1 + 1, b, p)
    p = host.XBuffer.WriteString('héllo', b, p)
    p = host.XBuffer.WriteBool(true, b, p)
    assert(p == 4 + 8 + 2 + 6 + 1, p)
    assert(b:get(0) == 0xFF and b:get(3) == 0xFE)
    local v, q = host.XBuffer.ReadInt(b, 0)
    assert(v == -2 and q == 4)
    v, q = host.XBuffer.ReadLong(b, q)
    assert(v == (2^53 // 1 + 1) and math.type(v) == 'integer')
    v, q = host.XBuffer.ReadString(b, q)
    assert(v == 'héllo')
    v, q = host.XBuffer.ReadBool(b, q)
    assert(v == true and q == p)
    assert(host.XBuffer.WriteString(nil, b, 30) == 32 and b:get(30) == 0 and b:get(31) == 0)
    v, q = host.XBuffer.ReadString(b, 30)
    assert(v == '' and q == 32)
    local ok, err = pcall(host.XBuffer.ReadInt, b, 30)
    assert(not ok and err:find('XBufferOutOfIndexException', 1, true), err)
    ok, err = pcall(host.XBuffer.WriteShort, 40000, b, 0)
    assert(not ok and err:find("bad argument #1 'value'", 1, true), err)
    ok, err = pcall(host.ByteArray.new, -1)
    assert(not ok)
  )"), "");
}

TEST_F(CoreBindingsTest, MapAndTuplesHoldScriptValues) {
  // Tables and functions come back as the same objects, not copies, which the == on obj checks.
  // Container is read as a table by key, and next returning nil after 'a' shows that the removed
  // key is absent.
  EXPECT_EQ(run(R"(
    local m = host.Map.new()
    local obj = { name = 'hero' }
    m:add('a', obj)
    m:add('b', 2)
    assert(m:get('a') == obj and m:ContainsKey('b') and m.Count == 2)
    m:remove('b')
    assert(m:get('b') == nil and not m:ContainsKey('b'))
    local items = m.Container
    assert(items.a == obj and next(items, 'a') == nil)
    m:clear()
    assert(m.Count == 0)
    local p = host.TwoParam.new()
    p.value1, p.value2 = obj, function() return 3 end
    assert(p.value1 == obj and p.value2() == 3)
    p:FakeDtr()
    assert(not p.doCache)
  )"), "");
}

TEST_F(CoreBindingsTest, TimeAndLogging) {
  Debuger::reset();
  // 3661 seconds are 1 hour, 1 minute and 1 second. Twelve hours after noon on 29 February 2024, a
  // leap day, is 1 March. The log level is static, so the snippet writes the saved value back
  // after level 99 is refused.
  EXPECT_EQ(run(R"(
    assert(host.TimeUtils.FormatTime(3661) == '01:01:01')
    assert(host.TimeUtils.SecondsToHour(7200) == 2)
    local d = host.DateTime.fromDate(2024, 2, 29, 12)
    assert(d.Year == 2024 and d.Month == 2 and d.Day == 29 and d.Hour == 12)
    assert(d:AddHours(12).Day == 1 and d < d:AddHours(1))
    host.Debuger.Log(1, nil, true, 'x', 2.5)
    local saved = host.Logger.CurLevel
    assert(not pcall(function() host.Logger.CurLevel = 99 end))
    host.Logger.CurLevel = saved
  )"), "");
  ASSERT_FALSE(Debuger::toLogQueue.empty());
  // Arguments are joined with commas; nil becomes Null and true becomes True.
  EXPECT_EQ(Debuger::toLogQueue.back().first, "1,Null,True,x,2.5");
  EXPECT_EQ(run("host.Debuger.SetTrigger({ '1', '3' }) host.Debuger.SetTrigger(nil) host.Debuger.SetTrigger({})"), "");
  ASSERT_TRUE(Debuger::instance);
  // The calls with nil and with an empty table leave the earlier triggers in place.
  EXPECT_EQ(Debuger::instance->triggerArr, (std::vector<std::string>{"1", "3"}));
  Debuger::reset();
}


TEST_F(CoreBindingsTest, ScriptsInstallTheDelegateLoggerSink) {
  EXPECT_EQ(run(R"(
    lines = {}
    host.DelegateLogger.SetLogger(function(text) lines[#lines + 1] = text end)
    host.DelegateLogger.Log('from script')
  )"), "");
  // Host code and scripts share one sink, so this line reaches the script function as well.
  DelegateLogger::Log("from host");
  EXPECT_EQ(run("assert(table.concat(lines, '|') == 'from script|from host', table.concat(lines, '|'))"), "");
  // Passing nil removes the sink. TearDown does not do this, and the static logger would otherwise
  // keep a function of a domain that is about to go.
  EXPECT_EQ(run("host.DelegateLogger.SetLogger(nil) host.DelegateLogger.Log('dropped')"), "");
  DelegateLogger::Log("dropped too");
  EXPECT_EQ(run("assert(#lines == 2)"), "");
}

// Every member the script assembly calls, by the names it calls them: statics on the class
// table, instance members on an instance.
TEST_F(CoreBindingsTest, EveryScriptFacingMemberIsReachableByItsName) {
  // An access that raises an error and one that gives nil both count as missing, and names are
  // collected so that one failure lists them all. Data fields such as EventId and value1 are
  // therefore set before the check, as an unset field could read as nil. Members are only looked
  // up here, not called through need.
  EXPECT_EQ(run(R"(
    local missing = {}
    local function need(where, name, members)
      for _, m in ipairs(members) do
        local ok, v = pcall(function() return where[m] end)
        if not ok or v == nil then missing[#missing + 1] = name .. '.' .. m end
      end
    end
    local h = host
    need(h.CoroutineManager, 'CoroutineManager', { 'Singleton', 'startCoroutine', 'stopCoroutine',
      'pauseCoroutine', 'resumeCoroutine', 'delayedCall', 'realTimeDelayCall' })
    local interval = h.SimpleInterval.new(false)
    interval:DoAction(1, function() end, false)
    need(interval, 'SimpleInterval', { 'DoAction', 'DoActionWithTimes', 'DoUpdate', 'ChangeInterval', 'Kill', 'IsRunning' })
    interval:Kill()
    local evt = h.ObjectFactory.create()
    evt.EventId = 1
    evt.Data = 1
    need(evt, 'GameEvent', { 'EventId', 'Data' })
    need(h.GameEventDispatcher.new(), 'GameEventDispatcher', { 'addListener', 'addListenerOnce', 'removeListener', 'dispatchEvent' })
    need(h.GED, 'GED', { 'ED', 'NED', 'GuideED' })
    need(h.ObjectFactory, 'ObjectFactory', { 'create' })
    need(h.OneParam.new(), 'IClassCache', { 'FakeCtr', 'FakeDtr' })
    local m = h.Map.new()
    need(m, 'Map', { 'add', 'remove', 'get', 'Container', 'clear', 'ContainsKey' })
    local one, five = h.OneParam.new(), h.FiveParam.new()
    one.value = 1
    five.value1, five.value2, five.value3, five.value4, five.value5 = 1, 2, 3, 4, 5
    need(one, 'OneParam', { 'value' })
    need(five, 'FiveParam', { 'value1', 'value2', 'value3', 'value4', 'value5' })
    need(h.ThreadHandler, 'ThreadHandler', { 'StopAll' })
    need(h.XBuffer, 'XBuffer', { 'ReadInt', 'ReadByte', 'ReadLong', 'ReadShort', 'ReadString', 'ReadBool', 'ReadFloat',
      'ReadDouble', 'WriteInt', 'WriteByte', 'WriteLong', 'WriteShort', 'WriteString', 'WriteBool', 'WriteFloat', 'WriteDouble' })
    need(h.TimeUtils, 'TimeUtils', { 'setServerTime', 'currentMilliseconds', 'currentServerDateTime', 'currentServerDateTime2',
      'currentServerToLocalTime', 'epochMsToDateTime', 'TimeToString', 'TimeToStringFormat', 'SecondsToMin', 'SecondsToHour',
      'MinToHour', 'MinToDay', 'HourToDay', 'MinToMonth', 'CalculateDelta', 'FormatTime', 'FormatTime2', 'FormatTime3',
      'FormatTime4' })
    need(h.Debuger, 'Debuger', { 'Enabled', 'Log', 'Wrn', 'Err', 'OnSystemLog', 'SetTrigger', 'AddTrigger', 'IsWorking' })
    need(h.DelegateLogger, 'DelegateLogger', { 'Log', 'SetLogger' })
    need(h.Logger, 'Logger', { 'err', 'log', 'wrn', 'print', 'CurLevel' })
    assert(#missing == 0, 'missing: ' .. table.concat(missing, ', '))
  )"), "");
}

}  // namespace
}  // namespace harbor
