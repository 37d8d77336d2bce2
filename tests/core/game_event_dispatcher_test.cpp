/*
 * Runs the event bus with handlers that write their names into a journal, and compares the whole
 * journal with the expected order. A dispatch calls the persistent handlers first and then takes
 * out and calls the once handlers. Free counts of the record pool are compared before and after
 * dispatches to see that event records come back. The pool, the GED buses and the logger level are
 * shared by the whole process, so the fixture restores the level and the test that registers on a
 * GED bus clears it.
 */
#include "core/game_event_dispatcher.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "core/logger.h"
#include "platform/engine/console_log.h"

namespace harbor {
namespace {

// A handler target that records who ran.
struct Listener {
  // Borrowed from the fixture, so several listeners write into one vector and their relative order
  // stays visible.
  std::vector<std::string>* journal;
  std::string name;
  void onEvent(GameEvent& evt) { journal->push_back(name + ":" + std::to_string(evt.EventId)); }
  // Identity comes from the address of this object and the member function: two calls on one
  // listener give equal handlers, while a copy of the listener would count as another target. The
  // listener has to outlive its registration.
  EventHandler handler() { return EventHandler::member(this, &Listener::onEvent); }
};

class GameEventDispatcherTest : public ::testing::Test {
 protected:
  // The refusal of a duplicate and the errors of handlers are checked as log lines, and level
  // Print would mask them.
  void SetUp() override { Logger::CurLevel(Logger::Level::All); }
  void TearDown() override { Logger::CurLevel(Logger::Level::Print); }
  engine::LogCapture log;
  std::vector<std::string> journal;
  GameEventDispatcher bus;
};

// The refused third add leaves the list as A, B, so one dispatch writes two entries. Id 6 has no
// handlers, and dispatching it does nothing.
TEST_F(GameEventDispatcherTest, HandlersRunInAddOrderAndADuplicateIsRefused) {
  Listener a{&journal, "A"}, b{&journal, "B"};
  bus.addListener(5, a.handler());
  bus.addListener(5, b.handler());
  bus.addListener(5, a.handler());  // same function on the same target
  EXPECT_EQ(log.texts(engine::LogType::Error), std::vector<std::string>{"多次添加事件:5"});
  bus.dispatchEvent(5);
  bus.dispatchEvent(6);
  EXPECT_EQ(journal, (std::vector<std::string>{"A:5", "B:5"}));
}

// P is added last but runs first, since persistent handlers go ahead of once handlers whatever the
// order of adding. The second dispatch finds P alone.
TEST_F(GameEventDispatcherTest, OnceHandlersRunOnTheFirstDispatchOnly) {
  Listener a{&journal, "A"}, b{&journal, "B"}, p{&journal, "P"};
  bus.addListenerOnce(7, a.handler());
  bus.addListenerOnce(7, b.handler());
  bus.addListener(7, p.handler());
  bus.dispatchEvent(7);
  bus.dispatchEvent(7);
  EXPECT_EQ(journal, (std::vector<std::string>{"P:7", "A:7", "B:7", "P:7"}));
  EXPECT_EQ(GameEventDispatcher::getHandler(bus.eventOnceHandlers(), 7), nullptr);
}

TEST_F(GameEventDispatcherTest, ChangesDuringADispatchTakeEffectFromTheNext) {
  EventHandler late([&](GameEvent&) { journal.push_back("late"); });
  EventHandler self;
  // `self` is declared before it is assigned because the lambda captures it by reference: when it
  // runs, it passes the finished handler, with its key, to removeListener.
  self = EventHandler(
      [&](GameEvent&) {
        journal.push_back("self");
        bus.removeListener(1, self);  // removes itself; the rest of this dispatch still runs
        bus.addListener(1, late);
      },
      HandlerKey::of(&journal, &self));
  EventHandler after([&](GameEvent&) { journal.push_back("after"); });
  bus.addListener(1, self);
  bus.addListener(1, after);
  bus.dispatchEvent(1);
  // The dispatch works on the list as it stood at the start, so `after` is not skipped when `self`
  // leaves and `late` is not reached yet.
  EXPECT_EQ(journal, (std::vector<std::string>{"self", "after"}));
  journal.clear();
  bus.dispatchEvent(1);
  EXPECT_EQ(journal, (std::vector<std::string>{"after", "late"}));
}

TEST_F(GameEventDispatcherTest, OnceListIsTakenAfterThePersistentHandlersRan) {
  EventHandler second([&](GameEvent&) { journal.push_back("second"); });
  EventHandler first([&](GameEvent&) {
    journal.push_back("first");
    bus.addListenerOnce(1, second);  // added while the once list runs: stays for the next dispatch
  });
  EventHandler persistent([&](GameEvent&) {
    journal.push_back("persistent");
    bus.addListenerOnce(1, first);  // the once list is read after this, in the same dispatch
  });
  bus.addListener(1, persistent);
  bus.dispatchEvent(1);
  EXPECT_EQ(journal, (std::vector<std::string>{"persistent", "first"}));
  bus.removeListener(1, persistent);
  journal.clear();
  bus.dispatchEvent(1);
  // `first` was used up by the earlier dispatch, so it neither runs nor adds `second` again, and
  // the once table ends up empty.
  EXPECT_EQ(journal, std::vector<std::string>{"second"});
  EXPECT_TRUE(bus.eventOnceHandlers().empty());
}

TEST_F(GameEventDispatcherTest, RemovingTheLastHandlerDropsTheId) {
  Listener a{&journal, "A"};
  bus.addListener(3, a.handler());
  bus.addListenerOnce(3, a.handler());
  bus.removeListener(3, a.handler());  // from both tables
  bus.removeListener(3, a.handler());  // not registered: nothing
  // The id itself is gone, not just its handlers, so ids do not pile up in the tables as listeners
  // come and go.
  EXPECT_FALSE(bus.eventHandlers().contains(3));
  EXPECT_FALSE(bus.eventOnceHandlers().contains(3));
  bus.dispatchEvent(3);
  EXPECT_TRUE(journal.empty());
}

// The exception ends the whole dispatch: `next` is skipped, and the once handlers are not even
// taken, so `once` waits for a later dispatch. The caller gets no exception, just a log line with
// its type and message.
TEST_F(GameEventDispatcherTest, ThrowingHandlerStopsTheDispatchButNotTheCaller) {
  EventHandler first([&](GameEvent&) { journal.push_back("first"); });
  EventHandler thrower([&](GameEvent&) { throw std::runtime_error("bad handler"); });
  EventHandler next([&](GameEvent&) { journal.push_back("next"); });
  EventHandler once([&](GameEvent&) { journal.push_back("once"); });
  bus.addListener(9, first);
  bus.addListener(9, thrower);
  bus.addListener(9, next);
  bus.addListenerOnce(9, once);
  const int freeBefore = GameEventFactory::freeCount();
  EXPECT_NO_THROW(bus.dispatchEvent(9, 42));
  EXPECT_EQ(journal, std::vector<std::string>{"first"});
  EXPECT_TRUE(log.contains("std::runtime_error: bad handler"));
  EXPECT_NE(GameEventDispatcher::getHandler(bus.eventOnceHandlers(), 9), nullptr);  // still registered
  EXPECT_EQ(GameEventFactory::freeCount(), freeBefore);  // the record came back anyway
}

// An empty handler is accepted by addListener. Calling it throws std::bad_function_call, which
// ends the dispatch before `after`.
TEST_F(GameEventDispatcherTest, AnEmptyHandlerFailsLikeAThrowingOne) {
  EventHandler after([&](GameEvent&) { journal.push_back("after"); });
  bus.addListener(8, EventHandler());
  bus.addListener(8, after);
  EXPECT_NO_THROW(bus.dispatchEvent(8));
  EXPECT_TRUE(journal.empty());
  EXPECT_TRUE(log.contains("bad_function_call"));
}

TEST_F(GameEventDispatcherTest, RecordsComeBackFreeAndThePoolStaysTheSameSize) {
  std::any seen;
  EventHandler keep([&](GameEvent& e) {
    seen = e.Data;
    EXPECT_TRUE(e.IsCached());
  });
  // Throws for 0, 3, ... 9999, which is 3334 of the 10000 dispatches in the loop. The warm-up
  // dispatch carries no data, so there the any_cast itself throws.
  EventHandler thrower([](GameEvent& e) {
    if (std::any_cast<int>(e.Data) % 3 == 0) throw std::logic_error("every third");
  });
  bus.addListener(2, keep);
  bus.addListener(2, thrower);
  bus.dispatchEvent(2);  // pool warmed up
  const int freeBefore = GameEventFactory::freeCount();
  for (int i = 0; i < 10000; ++i) bus.dispatchEvent(2, i);
  EXPECT_EQ(GameEventFactory::freeCount(), freeBefore);
  // 9999 is divisible by 3, so the last dispatch threw too, but `keep` is registered ahead of
  // `thrower` and had already stored the value.
  EXPECT_EQ(std::any_cast<int>(seen), 9999);
  // A record from the pool is already reset to id -1 and no data. It has to be handed back, or the
  // pool would stay one record short for later tests.
  GameEvent* top = GameEventFactory::create();
  EXPECT_EQ(top->EventId, -1);
  EXPECT_FALSE(top->Data.has_value());
  GameEventFactory::recycle(top);
}

// `own` lives on the stack, so the pool must not keep a pointer to it. The reset still happens: a
// caller has to fill the record again before dispatching it a second time, and can't read its data
// afterwards.
TEST_F(GameEventDispatcherTest, CallerMadeRecordsAreResetButNotPooled) {
  GameEvent own;
  own.EventId = 4;
  own.Data = std::string("payload");
  std::string got;
  bus.addListener(4, EventHandler([&](GameEvent& e) { got = std::any_cast<std::string>(e.Data); }));
  const int freeBefore = GameEventFactory::freeCount();
  bus.dispatchEvent(own);
  EXPECT_EQ(got, "payload");
  EXPECT_EQ(own.EventId, -1);
  EXPECT_FALSE(own.Data.has_value());
  EXPECT_EQ(GameEventFactory::freeCount(), freeBefore);
}

TEST_F(GameEventDispatcherTest, HostNotificationsUseTheirNegativeIds) {
  Listener a{&journal, "A"};
  GED::ED().addListener(static_cast<int>(BaseEventID::ServerListLoaded), a.handler());
  GED::ED().dispatchEvent(BaseEventID::ServerListLoaded);
  GED::NED().dispatchEvent(BaseEventID::ServerListLoaded);  // a separate bus
  EXPECT_EQ(journal, std::vector<std::string>{"A:-1000"});
  EXPECT_NE(&GED::ED(), &GED::NED());
  EXPECT_NE(&GED::NED2(), &GED::GuideED());
  // `a` dies with this test while the bus lives on, so without the clear a later dispatch would
  // call a destroyed listener.
  GED::ED().clear();
  EXPECT_TRUE(GED::ED().eventHandlers().empty());
  EXPECT_EQ(static_cast<int>(BaseEventID::NoticeLoaded), -999);
  EXPECT_EQ(static_cast<int>(BaseEventID::MainCityDollyCmp), -998);
  EXPECT_EQ(static_cast<int>(BaseEventID::LoginHistory), -997);
}

// The least a pooled type has to offer. recycle() resets the content but leaves `cached` alone,
// since that flag belongs to the pool's bookkeeping.
struct Record : FactoryObj {
  bool cached = false;
  int value = 0;
  bool IsCached() const override { return cached; }
  void IsCached(bool v) override { cached = v; }
  void recycle() override { value = 0; }
};

// One request on an empty pool makes ten records and hands out one, so nine stay free. The first
// check holds because the pool is kept per type and this test is the one user of Record.
TEST(ObjectFactory, EmptyPoolMakesABatchOfTen) {
  EXPECT_EQ(ObjectFactory<Record>::freeCount(), 0);
  Record* r = ObjectFactory<Record>::create();
  EXPECT_TRUE(r->IsCached());
  EXPECT_EQ(ObjectFactory<Record>::freeCount(), 9);
  r->value = 5;
  ObjectFactory<Record>::recycle(r);
  EXPECT_EQ(r->value, 0);
  EXPECT_EQ(ObjectFactory<Record>::freeCount(), 10);
  EXPECT_EQ(ObjectFactory<Record>::create(), r);  // the stack's top
}

}  // namespace
}  // namespace harbor
