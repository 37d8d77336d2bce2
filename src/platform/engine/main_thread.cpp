/*
 * Hands work from other threads to the main one: postToMainThread appends under a mutex, and
 * runMainThreadQueue takes the whole batch and runs it.
 */
#include "platform/engine/main_thread.h"

#include <atomic>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

#include "platform/engine/console_log.h"
#include "platform/engine/traced_error.h"

namespace harbor::engine {
namespace {

// Starts as the thread that runs this static initialization; setMainThread replaces it.
std::atomic<std::thread::id> g_mainThread{std::this_thread::get_id()};
std::mutex g_queueMutex;
std::vector<std::function<void()>> g_queue;

}  // namespace

bool isMainThread() { return std::this_thread::get_id() == g_mainThread.load(std::memory_order_acquire); }

void setMainThread() { g_mainThread.store(std::this_thread::get_id(), std::memory_order_release); }

void postToMainThread(std::function<void()> fn) {
  if (!fn) return;
  std::lock_guard lock(g_queueMutex);
  g_queue.push_back(std::move(fn));
}

size_t runMainThreadQueue() {
  std::vector<std::function<void()>> jobs;
  {
    std::lock_guard lock(g_queueMutex);
    // Taking the batch out lets jobs run without the mutex, so a job may itself post without a
    // deadlock.
    jobs.swap(g_queue);
  }
  for (auto& job : jobs) {
    try {
      job();
    } catch (...) {
      ConsoleLog::error("Failed to run a main-thread job: " + describeCurrentException());
    }
  }
  return jobs.size();
}

}  // namespace harbor::engine
