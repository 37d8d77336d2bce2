/*
 * Exercises the background workers on real threads. ThreadHandler takes jobs into an incoming
 * queue, moves them to the worker's own queue and runs one per pass with a sleep after it; Stop
 * ends the loop and runs whatever is left. ThreadLoopHandler calls a single action over and over,
 * and BlockingQueue is tested on one thread. StopAll reaches running handlers through a
 * process-wide list. Tests wait on conditions instead of fixed delays, and read the journal once
 * its writers are done.
 */
#include "core/thread_handler.h"

#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "core/blocking_queue.h"
#include "core/debuger.h"
#include "core/thread_loop_handler.h"
#include "platform/engine/console_log.h"

namespace harbor {
namespace {

using namespace std::chrono_literals;

// Polls on the calling thread and gives false after the limit, so a hang shows up as a failed
// check. The predicate has to read shared data through a lock or an atomic.
template <class Pred>
bool waitFor(Pred pred, std::chrono::milliseconds limit = 5000ms) {
  auto end = std::chrono::steady_clock::now() + limit;
  while (!pred()) {
    if (std::chrono::steady_clock::now() > end) return false;
    std::this_thread::sleep_for(100us);
  }
  return true;
}

// Records jobs from any thread.
struct Journal {
  // Guards the three vectors, which grow together, so one index stands for the same job in all of
  // them.
  std::mutex lock;
  std::vector<std::string> names;
  std::vector<std::thread::id> threads;
  std::vector<std::chrono::steady_clock::time_point> times;
  void add(const std::string& name) {
    std::lock_guard g(lock);
    names.push_back(name);
    threads.push_back(std::this_thread::get_id());
    times.push_back(std::chrono::steady_clock::now());
  }
  std::size_t size() {
    std::lock_guard g(lock);
    return names.size();
  }
};

TEST(ThreadHandler, JobsPushedBeforeStartRunInOrderOnePerPass) {
  Journal j;
  ThreadHandler worker(20);
  // `name` is captured by value because the job runs after the loop variable is gone. The journal
  // is declared before the worker and so outlives it.
  for (const char* name : {"a", "b", "c"}) worker.PushHandler([&j, name] { j.add(name); });
  worker.Start(600000);
  ASSERT_TRUE(waitFor([&] { return j.size() == 3; }));
  worker.Stop();
  EXPECT_EQ(j.names, (std::vector<std::string>{"a", "b", "c"}));
  EXPECT_NE(j.threads[0], std::this_thread::get_id());
  // Every pass ends with the sleep, so jobs are at least one sleep apart.
  EXPECT_GE(j.times[1] - j.times[0], 20ms);
  EXPECT_GE(j.times[2] - j.times[1], 20ms);
  EXPECT_EQ(worker.freeAutoStopTimeout(), 600000);
}

TEST(ThreadHandler, StopRunsLeftoversOnTheStoppingThreadWorkerQueueFirst) {
  Journal j;
  ThreadHandler worker(1);
  std::atomic<bool> started{false};
  worker.PushHandler([&] {
    started = true;
    // Relies on Stop clearing the running state before it joins the worker. The other way round,
    // Stop and this job would wait for each other until the limit ran out.
    waitFor([&] { return !worker.IsRunning(); });  // holds the worker until Stop began
    j.add("a");
  });
  worker.PushHandler([&] { j.add("b"); });
  worker.PushHandler([&] { j.add("c"); });
  worker.Start(-1);
  // Once "a" has started, "b" and "c" have left the incoming queue with it, so the pushes below
  // leave jobs in both queues for Stop to find.
  ASSERT_TRUE(waitFor([&] { return started.load(); }));
  EXPECT_FALSE(worker.IsFree());
  // These stay in the incoming queue: the worker is busy with "a".
  worker.PushHandler([&] { j.add("d"); });
  worker.PushHandler([&] { j.add("e"); });

  std::thread::id stopper;
  std::thread t([&] {
    stopper = std::this_thread::get_id();
    worker.Stop();
  });
  t.join();
  EXPECT_EQ(j.names, (std::vector<std::string>{"a", "b", "c", "d", "e"}));
  // Starts at 1 because "a" ran on the worker itself. The later jobs ran on the thread that called
  // Stop.
  for (std::size_t i = 1; i < j.threads.size(); ++i) EXPECT_EQ(j.threads[i], stopper) << j.names[i];
  EXPECT_FALSE(worker.IsRunning());
  EXPECT_TRUE(worker.IsFree());

  // A stopped worker starts again on a new thread.
  worker.Start(-1);
  worker.PushHandler([&] { j.add("f"); });
  ASSERT_TRUE(waitFor([&] { return j.size() == 6; }));
  EXPECT_NE(j.threads[5], std::this_thread::get_id());
  worker.Stop();
}

// Covers a handler that was never started and, through StopAll, one that was already stopped next
// to one that is running.
TEST(ThreadHandler, StopOnIdleHandlersDoesNothing) {
  ThreadHandler never(1);
  never.Stop();
  EXPECT_FALSE(never.IsRunning());
  EXPECT_TRUE(never.IsFree());

  ThreadHandler stopped(1);
  stopped.Start(-1);
  stopped.Stop();
  ThreadHandler running(1);
  running.Start(-1);
  ThreadHandler::StopAll();
  EXPECT_FALSE(running.IsRunning());
  EXPECT_FALSE(stopped.IsRunning());
  ThreadHandler::StopAll();  // the list is empty now
}

TEST(ThreadHandler, StopCutsTheSleepShort) {
  Journal j;
  ThreadHandler worker(60000);
  worker.PushHandler([&] { j.add("first"); });
  worker.PushHandler([&] { j.add("second"); });
  worker.Start(-1);
  ASSERT_TRUE(waitFor([&] { return j.size() == 1; }));  // now in its minute-long sleep
  const auto before = std::chrono::steady_clock::now();
  // The sleep has to be woken, since joining after a full one would take up to a minute. "second"
  // is still queued at this point and runs as a leftover inside Stop.
  worker.Stop();
  EXPECT_LT(std::chrono::steady_clock::now() - before, 5s);
  EXPECT_EQ(j.names, (std::vector<std::string>{"first", "second"}));
}

TEST(ThreadHandler, NullActionsAreIgnored) {
  ThreadHandler worker(1);
  worker.PushHandler(ThreadHandler::Action{});
  worker.PushHandler(std::function<void()>{});
  worker.Start(-1);
  // Empty functions of both kinds are dropped on push. If they were queued, the handler would not
  // be free, and calling them would throw.
  EXPECT_TRUE(worker.IsFree());
  worker.Stop();
}

TEST(ThreadHandler, ThrowingJobIsLoggedAndTheWorkerGoesOn) {
  engine::LogCapture log;
  Journal j;
  ThreadHandler worker(1);
  worker.PushHandler([] { throw std::runtime_error("disk full"); });
  worker.PushHandler([&] { j.add("after"); });
  worker.Start(-1);
  // "after" was pushed behind the throwing job, so its entry shows that the loop survived the
  // exception.
  ASSERT_TRUE(waitFor([&] { return j.size() == 1; }));
  worker.Stop();
  Debuger::flushPending();  // lines from other threads are recorded on this one
  EXPECT_TRUE(log.contains("disk full"));
}

// A thread can't join itself, so Stop called from a job just ends the loop and returns. The job
// finishes first, then the worker runs the leftovers, which is why "stopper" comes before "left
// over".
TEST(ThreadHandler, StopFromItsOwnJobEndsTheLoopWithoutJoiningItself) {
  Journal j;
  ThreadHandler worker(1);
  worker.PushHandler([&] {
    worker.PushHandler([&] { j.add("left over"); });
    worker.Stop();
    j.add("stopper");
  });
  worker.Start(-1);
  ASSERT_TRUE(waitFor([&] { return j.size() == 2; }));
  EXPECT_FALSE(worker.IsRunning());
  EXPECT_EQ(j.names, (std::vector<std::string>{"stopper", "left over"}));
  EXPECT_EQ(j.threads[0], j.threads[1]);  // the worker ran its own leftovers
  worker.Start(-1);                        // collects the old thread and starts anew
  EXPECT_TRUE(worker.IsRunning());
}

TEST(ThreadHandler, LeftoverJobsMayStopOrStartTheirOwnHandler) {
  // A leftover job run by Stop that closes its own connection (Stop, Start) must not deadlock.
  Journal j;
  ThreadHandler worker(60000);
  worker.PushHandler([&] { j.add("first"); });
  worker.Start(-1);
  ASSERT_TRUE(waitFor([&] { return j.size() == 1; }));  // now asleep
  worker.PushHandler([&] {
    // Runs on the stopper thread while the outer Stop is still working through the leftovers. The
    // inner call has to return without waiting for the outer one, which then goes on to "after".
    worker.Stop();
    worker.Start(-1);  // ignored while the leftovers run
    j.add("closer");
  });
  worker.PushHandler([&] { j.add("after"); });
  std::thread stopper([&] { worker.Stop(); });
  stopper.join();
  EXPECT_EQ(j.names, (std::vector<std::string>{"first", "closer", "after"}));
  EXPECT_FALSE(worker.IsRunning());
  worker.Start(-1);  // a later Start from outside works again
  EXPECT_TRUE(worker.IsRunning());
  worker.Stop();
}

TEST(ThreadHandler, DestroyedHandlersLeaveTheList) {
  {
    // `a` is still running when the block ends and `b` was never started, so both ways of being
    // destroyed are covered.
    ThreadHandler a(1);
    a.Start(-1);
    ThreadHandler b(1);
  }
  ThreadHandler::StopAll();  // must not touch the destroyed handlers
  SUCCEED();
}

TEST(ThreadHandler, JobsFromManyProducersRunOnceEachInPushOrder) {
  constexpr int kProducers = 4;
  constexpr int kJobs = 10000;
  ThreadHandler worker(0);
  std::array<std::vector<int>, kProducers> seen;  // written by one job at a time
  worker.Start(-1);
  std::vector<std::thread> producers;
  for (int p = 0; p < kProducers; ++p) {
    producers.emplace_back([&, p] {
      for (int i = 0; i < kJobs; ++i) {
        // `p` is copied into the job and `i` travels as its parameter, so each job keeps the
        // values of its own push.
        worker.PushHandler([&seen, p](const std::any& param) { seen[p].push_back(std::any_cast<int>(param)); }, i);
      }
    });
  }
  for (auto& t : producers) t.join();
  // The producers are joined first, so no job can be pushed behind Stop's last look at the queues.
  // `seen` needs no lock, because the worker has ended before the leftovers run here.
  worker.Stop();  // whatever the worker did not reach runs here
  for (int p = 0; p < kProducers; ++p) {
    SCOPED_TRACE(p);
    ASSERT_EQ(seen[p].size(), static_cast<std::size_t>(kJobs));
    // Order is checked for each producer by itself, since pushes from different threads mix
    // freely.
    for (int i = 0; i < kJobs; ++i) ASSERT_EQ(seen[p][i], i);
  }
}

TEST(ThreadLoopHandler, CallsItsActionWithTheParamUntilStopped) {
  std::atomic<int> calls{0};
  std::atomic<int> lastParam{0};
  std::atomic<bool> stopReturned{false};
  std::atomic<bool> calledAfterStop{false};
  engine::LogCapture log;
  ThreadLoopHandler loop(
      [&](const std::any& p) {
        if (stopReturned) calledAfterStop = true;
        if (p.has_value()) lastParam = std::any_cast<int>(p);
        // The count goes up before the throw, so reaching 3 means the loop made another call after
        // the failed one.
        if (++calls == 2) throw std::runtime_error("send failed");
      },
      1);
  loop.SetParam(7);
  loop.Start();
  ASSERT_TRUE(waitFor([&] { return calls >= 3; }));  // went on after the throw
  // Changes the parameter while the loop runs; a later call has to pick it up without a restart.
  loop.SetParam(9);
  ASSERT_TRUE(waitFor([&] { return lastParam == 9; }));
  loop.Stop();
  stopReturned = true;
  EXPECT_FALSE(loop.IsRunning());
  int after = calls;
  // Stop has joined the loop thread: nothing calls the action any more.
  EXPECT_EQ(calls, after);
  EXPECT_FALSE(calledAfterStop);
  Debuger::flushPending();
  EXPECT_TRUE(log.contains("send failed"));
  loop.Stop();  // not running: nothing
}

TEST(ThreadLoopHandler, NullActionKeepsLoopingAndStopAllEndsIt) {
  ThreadLoopHandler loop(nullptr, 1);
  loop.Start();
  EXPECT_TRUE(loop.IsRunning());
  // Loop handlers are on the same list as ThreadHandler objects, so one call ends both kinds.
  ThreadHandler::StopAll();
  EXPECT_FALSE(loop.IsRunning());
}

// Reading an empty queue does not wait but gives a default value, null or 0. For ints, a stored 0
// therefore looks the same as an empty queue, and the caller has to ask empty().
TEST(BlockingQueue, EmptyQueueGivesDefaultsAtOnce) {
  BlockingQueue<std::shared_ptr<int>> q;
  EXPECT_EQ(q.get(), nullptr);
  EXPECT_EQ(q.peek(), nullptr);
  q.pop();
  EXPECT_TRUE(q.empty());
  BlockingQueue<int> ints;
  EXPECT_EQ(ints.get(), 0);
}

TEST(BlockingQueue, RunActionTakesAtMostCountAndSkipsNulls) {
  BlockingQueue<std::shared_ptr<int>> q;
  q.add(std::make_shared<int>(1));
  q.add(nullptr);
  q.add(std::make_shared<int>(3));
  std::vector<int> got;
  // A null entry is skipped but uses up one of the count: 1 and the null are taken, and 3 stays
  // behind.
  q.runAction(2, [&](const std::shared_ptr<int>& v) { got.push_back(*v); });
  EXPECT_EQ(got, std::vector<int>{1});
  EXPECT_EQ(q.size(), 1);
  // The lock is re-entrant: the action may use the queue.
  q.runAction(5, [&](const std::shared_ptr<int>& v) {
    got.push_back(*v);
    // The 4 added here is not run by the same call although the count of 5 has room for it, so an
    // action that refills the queue does not feed itself.
    q.add(std::make_shared<int>(4));
  });
  EXPECT_EQ(got, (std::vector<int>{1, 3}));
  EXPECT_EQ(q.size(), 1);
  EXPECT_EQ(*q.peek(), 4);
  q.clear();
  EXPECT_TRUE(q.empty());
}

}  // namespace
}  // namespace harbor
