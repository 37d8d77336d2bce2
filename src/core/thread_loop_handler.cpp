/*
 * Runs one callback on its own thread, sleeping between calls on a condition variable that stop
 * can wake. The handler and the thread share a Core: Start launches run, SetParam swaps the
 * parameter that the next call picks up, and stop clears m_running and joins. LoopList holds the
 * cores so that StopAll can reach them.
 */
#include "core/thread_loop_handler.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "core/debuger.h"
#include "core/handler_registry.h"

namespace harbor {

struct ThreadLoopHandler::Core {
  Core(Action a, int sleep) : action(std::move(a)), sleepTime(sleep) {}

  const Action action;
  const int sleepTime;
  std::atomic<bool> m_running{false};

  std::mutex m_paramLock;  // guards param
  std::shared_ptr<const std::any> param = std::make_shared<const std::any>();

  std::mutex m_control;  // serialises Start and Stop; guards m_thread
  std::thread m_thread;
  std::atomic<std::thread::id> m_loopId{};

  std::mutex m_sleepLock;
  std::condition_variable m_wake;

  void run();
  void stop();
};

namespace {

using LoopList = HandlerRegistry<ThreadLoopHandler::Core>;

}  // namespace

void ThreadLoopHandler::Core::run() {
  m_loopId.store(std::this_thread::get_id());
  while (m_running.load()) {
    if (action) {
      std::shared_ptr<const std::any> current;
      {
        std::lock_guard lock(m_paramLock);
        // Copying the pointer lets the callback run without the lock, so it may call SetParam
        // itself; the value in use stays alive until this call ends.
        current = param;
      }
      try {
        action(*current);
      } catch (const std::exception& e) {
        Debuger::Err(std::string("Failed to run loop callback: ") + e.what() + ".");
      } catch (...) {
        Debuger::Err("Failed to run loop callback: unknown exception.");
      }
    }
    std::unique_lock lock(m_sleepLock);
    m_wake.wait_for(lock, std::chrono::milliseconds(sleepTime), [this] { return !m_running.load(); });
  }
}

void ThreadLoopHandler::Core::stop() {
  // A thread cannot join itself, and another thread may hold m_control while joining this one, so
  // this path takes no lock.
  if (m_loopId.load() == std::this_thread::get_id()) {
    m_running.store(false);  // from the callback itself: the loop ends after this call
    return;
  }
  std::lock_guard lock(m_control);
  if (!m_running.load()) return;
  {
    // Clearing the flag under m_sleepLock keeps the change from falling between the loop's test
    // and its wait, where the notification would be lost for a whole sleep.
    std::lock_guard sleepLock(m_sleepLock);
    m_running.store(false);
  }
  m_wake.notify_all();
  if (m_thread.joinable()) m_thread.join();
}

ThreadLoopHandler::ThreadLoopHandler(Action action, int sleepSpace)
    : m_core(std::make_shared<Core>(std::move(action), sleepSpace)) {
  LoopList::add(m_core);
}

// Stop does not join a loop that ended itself, and destroying a joinable std::thread terminates
// the process, so the thread goes to releaseWorkerThread first.
ThreadLoopHandler::~ThreadLoopHandler() {
  Stop();
  {
    std::lock_guard lock(m_core->m_control);
    releaseWorkerThread(m_core->m_thread);
  }
  LoopList::remove(m_core.get());
}

void ThreadLoopHandler::Start() {
  Core& c = *m_core;
  if (c.m_loopId.load() == std::this_thread::get_id()) return;
  std::lock_guard lock(c.m_control);
  if (c.m_running.load()) return;
  if (c.m_thread.joinable()) c.m_thread.join();  // a loop that stopped itself
  c.m_running.store(true);
  // StopAll takes the cores out of the list, so a restarted loop has to be listed again.
  LoopList::add(m_core);
  c.m_thread = std::thread([core = m_core] {
    core->run();
    core->m_loopId.store(std::thread::id());
  });
}

void ThreadLoopHandler::Stop() { m_core->stop(); }

void ThreadLoopHandler::SetParam(std::any param) {
  auto next = std::make_shared<const std::any>(std::move(param));
  std::lock_guard lock(m_core->m_paramLock);
  m_core->param = std::move(next);
}

bool ThreadLoopHandler::IsRunning() const { return m_core->m_running.load(); }

int ThreadLoopHandler::sleepTime() const { return m_core->sleepTime; }

void ThreadLoopHandler::StopAll() {
  for (auto& core : LoopList::takeAll()) core->stop();
}

}  // namespace harbor
