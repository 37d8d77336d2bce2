/*
 * Tests the ClassCacheManager object pool, then the Map and NoneBlockingSequenceQueue containers.
 * The pool tests take objects with New, give them back with Delete, and watch the FakeCtr and
 * FakeDtr hooks through small IClassCache types declared next to the tests that need them. Some
 * run on one thread, others race several threads on one type's pool. Pools and the logger level
 * are static state, so the fixture resets both around each test, while the container tests build
 * their own objects.
 */
#include "core/class_cache_manager.h"

#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "core/logger.h"
#include "core/map.h"
#include "core/none_blocking_sequence_queue.h"
#include "platform/engine/console_log.h"

namespace harbor {
namespace {

// Records its hooks in order.
class Record : public IClassCache {
 public:
  // No hook clears this list, so a reused object still shows its earlier life.
  std::vector<std::string> hooks;
  // Dropped in FakeDtr, so a pooled Record does not keep its last parameter alive.
  std::shared_ptr<IParam> lastParam;
  void FakeCtr(const std::shared_ptr<IParam>& param) override {
    hooks.push_back("ctr");
    lastParam = param;
  }
  void FakeDtr() override {
    hooks.push_back("dtr");
    lastParam.reset();
  }
};

// Adds no behaviour; what matters is its different typeid, which gives it a pool of its own.
class OtherRecord : public Record {};

class ClassCacheManagerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ClassCacheManager::clear();
    Logger::CurLevel(Logger::Level::All);  // pool errors go through the level-masked logger
  }
  void TearDown() override {
    ClassCacheManager::clear();
    Logger::CurLevel(Logger::Level::Print);
  }
  // gtest builds a new fixture object for each test, so counts and texts taken from this capture
  // belong to one test.
  engine::LogCapture log;
};

TEST_F(ClassCacheManagerTest, DeleteThenNewReusesTheObjectAfterItsHooks) {
  auto param = ClassCacheManager::New<OneParam<int>>();
  param->value = 42;
  auto obj = ClassCacheManager::New<Record>(param);
  EXPECT_EQ(obj->lastParam, param);
  // Taken before Delete, which nulls obj once the pool has accepted the object.
  Record* raw = obj.get();
  ClassCacheManager::Delete(obj);
  EXPECT_EQ(obj, nullptr);
  EXPECT_EQ(ClassCacheManager::pooledCount(typeid(Record)), 1);

  auto again = ClassCacheManager::New<Record>();
  EXPECT_EQ(again.get(), raw);
  EXPECT_EQ(again->hooks, (std::vector<std::string>{"ctr", "dtr", "ctr"}));
  EXPECT_EQ(ClassCacheManager::pooledCount(typeid(Record)), 0);
  // Pools are per exact runtime type.
  ClassCacheManager::Delete(again);
  // The Record is back in its pool here, so a pool that matched base classes would hand out raw.
  auto other = ClassCacheManager::New<OtherRecord>();
  EXPECT_NE(static_cast<Record*>(other.get()), raw);
}

TEST_F(ClassCacheManagerTest, KeepsAtMostFiftyObjectsAType) {
  std::vector<std::shared_ptr<Record>> objs;
  // All 51 must be held at once; giving each back inside this loop would make New return the same
  // object again.
  for (int i = 0; i < 51; ++i) objs.push_back(ClassCacheManager::New<Record>());
  // Watches the 51st object without owning it. Delete clears the pointer in objs and the full pool
  // takes no reference, so the object is destroyed.
  std::weak_ptr<Record> last = objs.back();
  for (auto& o : objs) ClassCacheManager::Delete(o);
  EXPECT_EQ(ClassCacheManager::pooledCount(typeid(Record)), 50);
  EXPECT_TRUE(last.expired());  // not kept, after its FakeDtr
  EXPECT_EQ(log.count(engine::LogType::Error), 0u);
}

TEST_F(ClassCacheManagerTest, NullAndDuplicateDeletesAreReported) {
  std::shared_ptr<Record> none;
  ClassCacheManager::Delete(none);
  EXPECT_TRUE(log.contains("CClassCacheManager Delete的对象为空"));

  auto a = ClassCacheManager::New<Record>();
  // A second owner of the same object: the first Delete nulls only a, so b can offer the object
  // again.
  auto b = a;
  ClassCacheManager::Delete(a);
  ClassCacheManager::Delete(b);
  EXPECT_TRUE(log.contains("CClassCacheManager Delete 对象重复缓存"));
  EXPECT_NE(b, nullptr);  // left as it was
  // A single "dtr" shows that the refused Delete did not run the hook a second time.
  EXPECT_EQ(b->hooks, (std::vector<std::string>{"ctr", "dtr"}));
  EXPECT_EQ(ClassCacheManager::pooledCount(typeid(Record)), 1);
}

TEST_F(ClassCacheManagerTest, DoCacheIsWritableOnlyWhereTheTypeAllowsIt) {
  // The first argument asks for doCache to be set. Record refuses with a warning that names the
  // type and the object is still returned; TwoParam below accepts it silently, so the warning
  // count stays at one.
  auto rec = ClassCacheManager::New<Record>(true, nullptr);
  ASSERT_NE(rec, nullptr);
  EXPECT_FALSE(rec->doCache());
  auto warnings = log.texts(engine::LogType::Warning);
  ASSERT_EQ(warnings.size(), 1u);
  EXPECT_NE(warnings[0].find("Record"), std::string::npos);
  EXPECT_NE(warnings[0].find("doCache do not allow modify"), std::string::npos);

  auto param = ClassCacheManager::New<TwoParam<int, std::string>>(true, nullptr);
  EXPECT_TRUE(param->doCache());
  EXPECT_EQ(param->value1, 0);
  EXPECT_EQ(param->value2, "");
  EXPECT_EQ(log.count(engine::LogType::Warning), 1u);
}

class FailingRecord : public IClassCache {
 public:
  bool fail = true;
  void FakeDtr() override {
    if (fail) throw std::runtime_error("cannot clear");
  }
};

TEST_F(ClassCacheManagerTest, ThrowingFakeDtrKeepsNothingAndAllowsAnotherDelete) {
  auto obj = ClassCacheManager::New<FailingRecord>();
  // The exception reaches the caller before the object is pooled, and obj keeps its pointer so
  // that the Delete can be tried again.
  EXPECT_THROW(ClassCacheManager::Delete(obj), std::runtime_error);
  EXPECT_NE(obj, nullptr);
  EXPECT_EQ(ClassCacheManager::pooledCount(typeid(FailingRecord)), 0);
  obj->fail = false;
  ClassCacheManager::Delete(obj);  // not taken for a duplicate
  EXPECT_EQ(obj, nullptr);
  EXPECT_EQ(ClassCacheManager::pooledCount(typeid(FailingRecord)), 1);
  EXPECT_FALSE(log.contains("CClassCacheManager Delete 对象重复缓存"));
}

// FakeDtr takes its time; a racing New must never see an object it has not finished.
class SlowRecord : public IClassCache {
 public:
  std::atomic<int> state{0};  // 0 fresh or cleared, 1 clearing, 2 handed out
  // Null during a new object's first FakeCtr, because New runs the hook before the test can set
  // this. FakeDtr leaves it set, so reused objects do report.
  std::atomic<int>* violations = nullptr;
  void FakeCtr(const std::shared_ptr<IParam>&) override {
    // The exchange reads the old state and marks the object handed out in one step. An old value
    // of 1 means FakeDtr was still between its two stores.
    if (state.exchange(2) == 1 && violations) ++*violations;
  }
  void FakeDtr() override {
    state = 1;
    // Gives the other thread a chance to run while state is 1, which widens the window the test is
    // after.
    std::this_thread::yield();
    state = 0;
  }
};

TEST_F(ClassCacheManagerTest, RacingNewNeverSeesAnObjectBeforeItsFakeDtrEnded) {
  std::atomic<int> violations{0};
  std::atomic<bool> done{false};
  std::thread taker([&] {
    while (!done) {
      auto obj = ClassCacheManager::New<SlowRecord>();
      obj->violations = &violations;
      ClassCacheManager::Delete(obj);
    }
  });
  for (int i = 0; i < 5000; ++i) {
    auto obj = ClassCacheManager::New<SlowRecord>();
    obj->violations = &violations;
    ClassCacheManager::Delete(obj);
  }
  done = true;
  taker.join();
  EXPECT_EQ(violations, 0);
  // Each thread holds at most one object, and a new one is needed only when the pool is empty, so
  // no more than two ever exist.
  EXPECT_LE(ClassCacheManager::pooledCount(typeid(SlowRecord)), 2);
}

TEST_F(ClassCacheManagerTest, HandsOutOldestFirstAndPoolsByRuntimeType) {
  // Taken together before any is given back, so the three are distinct objects.
  auto a = ClassCacheManager::New<Record>(), b = ClassCacheManager::New<Record>(), c = ClassCacheManager::New<Record>();
  const std::vector<Record*> order{a.get(), b.get(), c.get()};
  ClassCacheManager::Delete(a);
  ClassCacheManager::Delete(b);
  ClassCacheManager::Delete(c);
  // The temporary pointer is dropped without Delete, so each object is destroyed after the
  // comparison. That leaves the Record pool empty for the count of 0 further down.
  for (Record* want : order) EXPECT_EQ(ClassCacheManager::New<Record>().get(), want);

  // Given back through a base-class reference: kept with its runtime type.
  std::shared_ptr<Record> base = ClassCacheManager::New<OtherRecord>();
  Record* raw = base.get();
  ClassCacheManager::Delete(base);
  EXPECT_EQ(ClassCacheManager::pooledCount(typeid(OtherRecord)), 1);
  EXPECT_EQ(ClassCacheManager::pooledCount(typeid(Record)), 0);
  EXPECT_EQ(ClassCacheManager::New<OtherRecord>().get(), raw);
}

// Marks whether it is handed out, to catch one object handed to two users.
class Tracked : public IClassCache {
 public:
  std::atomic<bool> inUse{false};
  std::atomic<int>* violations = nullptr;
  void FakeCtr(const std::shared_ptr<IParam>&) override {
    // An old value of true means the object was handed out again without a FakeDtr in between.
    if (inUse.exchange(true) && violations) ++*violations;
  }
  void FakeDtr() override { inUse = false; }
};

TEST_F(ClassCacheManagerTest, ThreadsSharingATypeNeverShareAnObjectAndKeepAtMostFifty) {
  std::atomic<int> violations{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([&] {
      std::vector<std::shared_ptr<Tracked>> held;
      for (int i = 0; i < 2000; ++i) {
        held.push_back(ClassCacheManager::New<Tracked>());
        held.back()->violations = &violations;
        // Mixes batch sizes: i = 0 gives back one object, then i = 3 and i = 6 give back three
        // each.
        if (held.size() == 3 || i % 7 == 0) {
          for (auto& o : held) ClassCacheManager::Delete(o);
          held.clear();
        }
      }
      // Four threads offer 30 each, 120 in all against a limit of 50, so the pool must end up
      // exactly full.
      for (int i = 0; i < 30; ++i) held.push_back(std::make_shared<Tracked>());  // fresh: more than fit
      for (auto& o : held) ClassCacheManager::Delete(o);
    });
  }
  for (auto& t : threads) t.join();
  EXPECT_EQ(violations, 0);
  EXPECT_EQ(ClassCacheManager::pooledCount(typeid(Tracked)), 50);
}

TEST_F(ClassCacheManagerTest, TwoThreadsGivingBackOneObjectPoolItOnce) {
  // Repeated because a single round may not make the two Deletes overlap.
  for (int round = 0; round < 200; ++round) {
    SCOPED_TRACE(round);
    auto obj = ClassCacheManager::New<Record>();
    auto copy = obj;
    std::atomic<bool> go{false};
    std::thread other([&] {
      // Spins until the main thread is about to call Delete, to bring the two calls close
      // together.
      while (!go) {
      }
      ClassCacheManager::Delete(copy);
    });
    go = true;
    ClassCacheManager::Delete(obj);
    // The join must come before copy is read, since the other thread may have nulled it.
    other.join();
    EXPECT_EQ(ClassCacheManager::pooledCount(typeid(Record)), 1);
    EXPECT_TRUE((obj == nullptr) != (copy == nullptr));  // one of the two was refused
    ClassCacheManager::clear();
  }
}

TEST(Map, GetAddRemoveAndTableOrder) {
  Map<std::string, std::shared_ptr<int>> objects;
  // A missing key gives the value type's default: a null pointer here, 0 for int.
  EXPECT_EQ(objects.get("missing"), nullptr);
  Map<std::string, int> m;
  EXPECT_EQ(m.get("missing"), 0);
  m.add("a", 1);
  m.add("b", 2);
  m.add("c", 3);
  m.add("a", 10);  // overwrites
  EXPECT_EQ(m.get("a"), 10);
  EXPECT_EQ(m.Count(), 3);
  m.remove("b");
  m.remove("nothing");
  m.reset("d", 4);  // takes the slot "b" left
  std::vector<std::string> order;
  m.runAction([&](const std::string& k, int) { order.push_back(k); });
  // Table order, not insertion order: removing "b" frees the middle of a, b, c and "d" fills it.
  // Overwriting "a" did not move it.
  EXPECT_EQ(order, (std::vector<std::string>{"a", "d", "c"}));
  EXPECT_TRUE(m.ContainsKey("d"));
  EXPECT_FALSE(m.ContainsKey("b"));
  EXPECT_TRUE(m.containsValue(3));
  EXPECT_FALSE(m.containsValue(2));
  EXPECT_EQ(m.Container().size(), 3u);
  m.clear();
  EXPECT_EQ(m.Count(), 0);
}

TEST(NoneBlockingSequenceQueue, KeepsAddOrderAndRefusesDuplicateKeys) {
  engine::LogCapture log;
  // Lets the duplicate-key error through to the capture; Print is put back at the end because no
  // fixture does it here.
  Logger::CurLevel(Logger::Level::Error);
  NoneBlockingSequenceQueue<int, std::string> q;
  EXPECT_EQ(q.get(), "");
  EXPECT_EQ(q.peek(), "");
  q.add(3, "c");
  q.add(1, "a");
  // Refused with a logged error; key 3 keeps "c" and its place.
  q.add(3, "again");
  EXPECT_TRUE(log.contains("重复添加元素: 3"));
  EXPECT_EQ(q.peek(3), "c");
  q.insert(0, 7, "first");
  EXPECT_EQ(q.peek(), "first");
  // Position 9 lies beyond the three entries; the throw leaves the queue unchanged, as the key
  // list below shows.
  EXPECT_THROW(q.insert(9, 8, "x"), std::out_of_range);
  EXPECT_EQ(q.Container(), (std::list<int>{7, 3, 1}));
  EXPECT_EQ(q.get(), "first");
  EXPECT_EQ(q.get(), "c");
  q.remove(1);
  q.remove(42);
  EXPECT_TRUE(q.empty());
  Logger::CurLevel(Logger::Level::Print);
}

TEST(NoneBlockingSequenceQueue, RunActionTakesAtMostCountAndSkipsNulls) {
  NoneBlockingSequenceQueue<std::string, std::shared_ptr<int>> q;
  q.add("one", std::make_shared<int>(1));
  q.add("none", nullptr);
  q.add("three", std::make_shared<int>(3));
  q.add("four", std::make_shared<int>(4));
  std::vector<int> seen;
  // The null entry uses up one of the three turns but is not passed on, so the callback can
  // dereference its argument. "one", "none" and "three" are consumed and "four" stays.
  q.runAction(3, [&](const std::shared_ptr<int>& v) { seen.push_back(*v); });
  EXPECT_EQ(seen, (std::vector<int>{1, 3}));
  q.runAction(10, [&](const std::shared_ptr<int>& v) { seen.push_back(*v); });
  EXPECT_EQ(seen, (std::vector<int>{1, 3, 4}));
  EXPECT_TRUE(q.empty());
}

}  // namespace
}  // namespace harbor
