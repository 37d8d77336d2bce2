#include "core/thread_handler.h"

#include <algorithm>
#include <chrono>
#include <exception>
#include <vector>

#include "core/debuger.h"
#include "core/handler_registry.h"
#include "core/thread_loop_handler.h"

namespace harbor {

struct ThreadHandler::Core {
  explicit Core(int sleep) : sleepTime(sleep) {}

  const int sleepTime;
  std::atomic<std::int64_t> m_freeAutoStopTimeout{0};
  std::atomic<bool> m_running{false};
  std::atomic<bool> m_doing{false};

  std::mutex m_addLock;  // guards m_addQueue only
  std::deque<Handler> m_addQueue;

  // Owned by the worker while it runs, by the stopping thread after the join.
  std::deque<Handler> m_queue;
  std::atomic<std::size_t> m_queueCount{0};

  std::mutex m_control;  // serialises Start and Stop; guards m_thread
  std::thread m_thread;
  std::atomic<std::thread::id> m_workerId{};

  std::mutex m_sleepLock;  // lets Stop cut the sleep short
  std::condition_variable m_wake;

  std::atomic<bool> m_selfStop{false};  // Stop came from one of the worker's own jobs
  // The thread running the leftovers after a Stop (m_control is held meanwhile).
  std::atomic<std::thread::id> m_drainerId{};

  void run();
  void stop();
  void sleepPass();
  void runLeftovers();
  // On a thread that runs this handler's jobs: its worker, or the one running the leftovers.
  // Start and Stop from there must not take m_control or join.
  bool onWorker() const {
    const std::thread::id self = std::this_thread::get_id();
    return m_workerId.load() == self || m_drainerId.load() == self;
  }
};

namespace {

void runJob(const ThreadHandler::Handler& job) {
  try {
    job.action(job.param);
  } catch (const std::exception& e) {
    Debuger::Err(std::string("Failed to run worker job: ") + e.what() + ".");
  } catch (...) {
    Debuger::Err("Failed to run worker job: unknown exception.");
  }
}

// m_threadList: every handler constructed or restarted and not yet stopped together or destroyed.
using ThreadList = HandlerRegistry<ThreadHandler::Core>;

}  // namespace

void ThreadHandler::Core::sleepPass() {
  std::unique_lock lock(m_sleepLock);
  m_wake.wait_for(lock, std::chrono::milliseconds(sleepTime), [this] { return !m_running.load(); });
}

void ThreadHandler::Core::run() {
  m_workerId.store(std::this_thread::get_id());
  while (m_running.load()) {
    {
      std::lock_guard lock(m_addLock);
      while (!m_addQueue.empty()) {
        m_queue.push_back(std::move(m_addQueue.front()));
        m_addQueue.pop_front();
      }
      m_queueCount.store(m_queue.size());
    }
    if (!m_queue.empty()) {
      m_doing.store(true);
      Handler job = std::move(m_queue.front());
      m_queue.pop_front();
      m_queueCount.store(m_queue.size());
      runJob(job);
      m_doing.store(false);
    }
    sleepPass();
  }
}

void ThreadHandler::Core::stop() {
  if (onWorker()) {
    // Called from a job: end the loop; the worker runs the leftovers as it exits.
    if (m_running.exchange(false)) m_selfStop.store(true);
    return;
  }
  std::lock_guard lock(m_control);
  if (!m_running.load()) return;
  {
    std::lock_guard sleepLock(m_sleepLock);
    m_running.store(false);
  }
  m_wake.notify_all();
  if (m_thread.joinable()) m_thread.join();
  runLeftovers();
}

void ThreadHandler::Core::runLeftovers() {
  m_drainerId.store(std::this_thread::get_id());
  m_doing.store(true);
  while (!m_queue.empty()) {
    Handler job = std::move(m_queue.front());
    m_queue.pop_front();
    m_queueCount.store(m_queue.size());
    runJob(job);
  }
  for (;;) {
    Handler job;
    {
      std::lock_guard lock(m_addLock);
      if (m_addQueue.empty()) break;
      job = std::move(m_addQueue.front());
      m_addQueue.pop_front();
    }
    runJob(job);
  }
  m_doing.store(false);
  m_drainerId.store(std::thread::id());
}

ThreadHandler::ThreadHandler(int sleepSpace) : m_core(std::make_shared<Core>(sleepSpace)) { ThreadList::add(m_core); }

ThreadHandler::~ThreadHandler() {
  Stop();
  {
    std::lock_guard lock(m_core->m_control);
    releaseWorkerThread(m_core->m_thread);
  }
  ThreadList::remove(m_core.get());
}

void ThreadHandler::Start(std::int64_t freeAutoStopTimeout) {
  Core& c = *m_core;
  if (c.onWorker()) return;  // running (or ending) on this very thread
  std::lock_guard lock(c.m_control);
  if (c.m_running.load()) return;
  c.m_freeAutoStopTimeout.store(freeAutoStopTimeout);
  // A worker that stopped itself has left its loop; collect it before starting anew.
  if (c.m_thread.joinable()) c.m_thread.join();
  c.m_running.store(true);
  ThreadList::add(m_core);
  c.m_thread = std::thread([core = m_core] {
    core->run();
    // Stopped from one of its own jobs: no other thread will run what is left.
    if (core->m_selfStop.exchange(false)) core->runLeftovers();
    core->m_workerId.store(std::thread::id());
  });
}

void ThreadHandler::PushHandler(Action action, std::any param) {
  if (!action) return;
  std::lock_guard lock(m_core->m_addLock);
  m_core->m_addQueue.push_back(Handler{std::move(action), std::move(param)});
}

void ThreadHandler::PushHandler(std::function<void()> job) {
  if (!job) return;
  PushHandler([job = std::move(job)](const std::any&) { job(); });
}

void ThreadHandler::Stop() { m_core->stop(); }

bool ThreadHandler::IsRunning() const { return m_core->m_running.load(); }

bool ThreadHandler::IsFree() const { return m_core->m_queueCount.load() == 0 && !m_core->m_doing.load(); }

int ThreadHandler::sleepTime() const { return m_core->sleepTime; }

std::int64_t ThreadHandler::freeAutoStopTimeout() const { return m_core->m_freeAutoStopTimeout.load(); }

void ThreadHandler::StopAll() {
  for (auto& core : ThreadList::takeAll()) core->stop();
  ThreadLoopHandler::StopAll();
}

}  // namespace harbor
